#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/faces.h"

int main(int argc, char** argv) {
  std::vector<std::string> rest;
  for (int i = 2; i < argc; ++i) rest.emplace_back(argv[i]);
  if (argc >= 2 && std::strcmp(argv[1], "call") == 0) return plixa::run_call_face(rest);
  if (argc >= 2 && std::strcmp(argv[1], "serve") == 0) return plixa::run_serve_face(rest);
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << "usage: plixa-erp [call <command> [<json>] | serve [--port N]]\n";
    return 0;
  }
  return plixa::run_desktop_face(argc, argv);
}

#ifndef PLIXA_HAVE_DESKTOP
int plixa::run_desktop_face(int, char**) {
  std::cerr << "This build has no desktop window; use `plixa-erp serve`.\n";
  return 1;
}
#endif
