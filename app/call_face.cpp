#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/faces.h"
#include "app/ipc/dispatcher.h"
#include "app/startup.h"
#include "core/platform/paths.h"
#include "core/util/os_files.h"

namespace plixa {

namespace {

enum class Written { Ok, Closed, Failed };

// Writes all of `text` to standard output. A reader that has gone away (`| head`) is Closed: the program then
// stops answering and shuts down cleanly instead of being killed by the signal of the broken pipe.
Written write_stdout(const std::string& text) {
  int err = write_all(STDOUT_FILENO, text);
  return err == 0 ? Written::Ok : err == EPIPE ? Written::Closed : Written::Failed;
}

}  // namespace

int run_call_face(const std::optional<std::string>& command, const std::optional<std::string>& json_args) {
  ::signal(SIGPIPE, SIG_IGN);
  std::shared_ptr<AppState> state;
  try {
    state = setup_app(resolve_data_dir(), StartupOptions{false});
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  int status = 0;
  if (command) {
    Json input = Json::object();
    if (json_args) {
      try {
        input = parse_json(*json_args);
      } catch (const std::exception& e) {
        std::cerr << "Invalid JSON arguments: " << e.what() << "\n";
        shutdown_app(*state);
        return 1;
      }
    }
    Reply r = dispatch(*command, input, state.get());
    if (r.ok) {
      if (write_stdout(dump_json(r.value) + "\n") == Written::Failed) {
        std::cerr << "Cannot write the result: " << std::strerror(errno) << "\n";
        status = 1;
      }
    } else {
      std::cerr << r.error << "\n";
      status = 1;
    }
  } else {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      Json out;
      try {
        Json req = parse_json(line);
        std::string name = req.value("command", "");
        Json a = req.contains("args") ? req["args"] : Json::object();
        Reply r = dispatch(name, a, state.get());
        out = r.ok ? Json{{"ok", r.value}} : Json{{"error", r.error}};
      } catch (const std::exception& e) {
        out = Json{{"error", std::string("Invalid request line: ") + e.what()}};
      }
      Written w = write_stdout(dump_json(out) + "\n");
      if (w == Written::Closed) break;
      if (w == Written::Failed) {
        std::cerr << "Cannot write the answer: " << std::strerror(errno) << "\n";
        status = 1;
        break;
      }
    }
  }
  shutdown_app(*state);
  return status;
}

}  // namespace plixa
