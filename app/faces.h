// The three faces of the executable; each only carries requests and replies to the dispatcher.
#pragma once
#include <string>
#include <vector>

namespace plixa {

// `plixa-erp call <command> [<json>]`, or JSON lines on standard input without a command.
int run_call_face(const std::vector<std::string>& args);
// `plixa-erp serve [--port N]`
int run_serve_face(const std::vector<std::string>& args);
// `plixa-erp`: the desktop window (app/desktop/), when built.
int run_desktop_face(int argc, char** argv);

}  // namespace plixa
