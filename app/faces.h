// The three faces of the executable; each only carries requests and replies to the dispatcher.
#pragma once
#include <optional>
#include <string>

namespace plixa {

// `plixa-erp call <command> [<json>]`, or JSON lines on standard input without a command.
int run_call_face(const std::optional<std::string>& command, const std::optional<std::string>& json_args);
// `plixa-erp serve [--port N]`; port 0 lets the system pick a free one.
int run_serve_face(int port);
// `plixa-erp`: the desktop window, a module of its own (app/desktop/) that only this face loads.
int run_desktop_face(int argc, char** argv);

}  // namespace plixa
