#include <dlfcn.h>
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "app/faces.h"
#include "app/modules.h"

namespace {

// A port is a whole number in 0..65535 (0: the system picks a free one).
std::string check_port(const std::string& text) {
  bool digits = !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoi(text) > 65535) return "must be a whole number from 0 to 65535, not \"" + text + "\"";
  return "";
}

}  // namespace

#ifdef PLIXA_WINDOW_MODULE
// The window (GTK and WebKitGTK with the window's own code) is a module next to the executable, loaded only
// here, so `call` and `serve` start without its libraries.
int plixa::run_desktop_face(int argc, char** argv) {
  const std::filesystem::path module = plixa::module_beside_executable(PLIXA_WINDOW_MODULE, argv[0]);
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::cerr << "Cannot load the window: " << dlerror() << "\nUse `plixa-erp serve` to open the page in a browser.\n";
    return 1;
  }
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "plixa_window_main"));
  if (!entry) {
    std::cerr << "The window module " << module.string() << " has no entry point\n";
    return 1;
  }
  return entry(argc, argv);  // the module stays loaded until the process ends
}
#else
int plixa::run_desktop_face(int, char**) {
  std::cerr << "This build has no desktop window; use `plixa-erp serve`.\n";
  return 1;
}
#endif

int main(int argc, char** argv) {
  if (argc < 2) return plixa::run_desktop_face(argc, argv);

  CLI::App app{"Plixa ERP: without a command, the desktop window.", "plixa-erp"};
  app.require_subcommand(0, 1);

  CLI::App* call = app.add_subcommand("call",
                                      "Run one command and print its JSON result; without a command, "
                                      "answer JSON lines {\"command\": ..., \"args\": {...}} from standard input");
  std::string command, json_args;
  call->add_option("command", command, "The command's name");
  call->add_option("json", json_args, "Its arguments as a JSON object (default {})");

  CLI::App* serve = app.add_subcommand("serve", "Serve the page and the commands on 127.0.0.1 for a browser");
  std::string port_text = "0";
  serve->add_option("--port", port_text, "The port to listen on; 0 (the default) picks a free one")
      ->check(CLI::Validator(check_port, "PORT", "port"))
      ->allow_extra_args(false);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help answers with status 0; any other mistake prints its message and ends with status 1.
    int status = app.exit(e);
    return status == 0 ? 0 : 1;
  }

  if (*call) {
    std::optional<std::string> name, input;
    if (call->count("command")) name = command;
    if (call->count("json")) input = json_args;
    return plixa::run_call_face(name, input);
  }
  if (*serve) return plixa::run_serve_face(std::stoi(port_text));
  return plixa::run_desktop_face(argc, argv);
}
