#include "app/file_picker.h"

#include <mutex>

#include "app/ipc/dispatcher.h"

namespace plixa {
namespace {

std::mutex g_mutex;
FilePicker g_picker;
BackupChooser g_backup_chooser;

void register_pick_files(CommandTable& t) {
  t.read("pick_files", [](AppState*, const Args&) -> Json {
    FilePicker picker;
    {
      std::lock_guard lock(g_mutex);
      picker = g_picker;
    }
    Json out = Json::array();
    if (picker)
      for (const std::string& path : picker()) out.push_back(path);
    return out;
  });
}

const CommandRegistration reg(register_pick_files);

}  // namespace

void set_file_picker(FilePicker picker) {
  std::lock_guard lock(g_mutex);
  g_picker = std::move(picker);
}

void set_backup_chooser(BackupChooser chooser) {
  std::lock_guard lock(g_mutex);
  g_backup_chooser = std::move(chooser);
}

BackupChooser backup_chooser() {
  std::lock_guard lock(g_mutex);
  return g_backup_chooser;
}

}  // namespace plixa
