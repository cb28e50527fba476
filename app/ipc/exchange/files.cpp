// Saving the files the page makes and opening saved files, folders and "mailto:" links. Neither command
// touches the database; opening returns once the desktop's opener has started.
#include "core/exchange/files.h"
#include "app/ipc/dispatcher.h"
#include "app/opener.h"
#include "core/util/error.h"

namespace plixa {
namespace {

FileRoots roots_of(const AppState& state) { return FileRoots{state.data_dir, state.pdf_dir}; }

void register_files(CommandTable& t) {
  t.on("save_export_file", [](AppState* state, const Args& a) -> Json {
    auto data = a.bytes("data");
    auto filename = a.text("filename");
    auto kind = a.opt_text("kind");
    return save_export_file(roots_of(*state), data, filename, kind);
  });
  t.on("open_file", [](AppState* state, const Args& a) -> Json {
    auto path = a.text("path");
    if (path.rfind("mailto:", 0) == 0) {
      check_mail_link(path);
      if (auto error = open_mail_link(path)) throw Error("Failed to open mail client: " + *error);
      return nullptr;
    }
    auto item = openable_saved_file(roots_of(*state), path);
    if (auto error = open_on_desktop(item)) throw Error("Could not open " + path_to_text(item) + ": " + *error);
    return nullptr;
  });
}

const CommandRegistration register_files_registered(register_files);

}  // namespace
}  // namespace plixa
