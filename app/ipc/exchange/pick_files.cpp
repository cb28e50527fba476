// The native open-file dialog of the attachments: the chosen paths, in the dialog's order.
#include "app/file_picker.h"
#include "app/ipc/dispatcher.h"

namespace plixa {
namespace {

void register_pick_files(CommandTable& t) {
  t.on("pick_files", [](AppState*, const Args&) -> Json {
    Json out = Json::array();
    for (const std::string& path : run_file_picker()) out.push_back(path);
    return out;
  });
}

const CommandRegistration register_pick_files_registered(register_pick_files);

}  // namespace
}  // namespace plixa
