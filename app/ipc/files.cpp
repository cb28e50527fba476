// Saving the files the page makes and opening saved files, folders and "mailto:" links. Neither command
// touches the database.
#include "app/ipc/dispatcher.h"
#include "core/commands/files.h"

namespace plixa {
namespace {

FileRoots roots_of(const AppState& st) { return FileRoots{st.data_dir, st.pdf_dir}; }

void register_files(CommandTable& t) {
  t.read("save_export_file", [](AppState* st, const Args& a) -> Json {
    auto data = a.bytes("data");
    auto filename = a.text("filename");
    auto kind = a.opt_text("kind");
    return save_export_file(roots_of(*st), data, filename, kind);
  });
  t.read("open_file", [](AppState* st, const Args& a) -> Json {
    auto path = a.text("path");
    open_file(roots_of(*st), path);
    return nullptr;
  });
}

const CommandRegistration reg(register_files);

}  // namespace
}  // namespace plixa
