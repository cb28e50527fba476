/*
 * Holds the installed dialogs and the uses left for each picked path, all under one mutex.
 * run_file_picker records what the dialog answers, and take_picked_path later spends it.
 */
#include "app/file_picker.h"

#include <map>
#include <mutex>

namespace plixa {
namespace {

std::mutex g_picker_mutex;
FilePicker g_picker;
BackupChooser g_backup_chooser;
std::map<std::string, int> g_picked;  // path → uses left

}  // namespace

void set_file_picker(FilePicker picker) {
  std::lock_guard lock(g_picker_mutex);
  g_picker = std::move(picker);
}

std::vector<std::string> run_file_picker() {
  FilePicker picker;
  {
    // The lock covers only the copy: the dialog may stay open for long, and remember_picked_paths
    // locks the same mutex.
    std::lock_guard lock(g_picker_mutex);
    picker = g_picker;
  }
  if (!picker) return {};
  std::vector<std::string> paths = picker();
  remember_picked_paths(paths);
  return paths;
}

void remember_picked_paths(const std::vector<std::string>& paths) {
  std::lock_guard lock(g_picker_mutex);
  for (const std::string& path : paths) ++g_picked[path];
}

bool take_picked_path(const std::string& path) {
  std::lock_guard lock(g_picker_mutex);
  auto it = g_picked.find(path);
  if (it == g_picked.end()) return false;
  // Entries at zero are removed, so a stored count is at least 1; a path picked twice goes 2, 1,
  // gone.
  if (--it->second == 0) g_picked.erase(it);
  return true;
}

void set_backup_chooser(BackupChooser chooser) {
  std::lock_guard lock(g_picker_mutex);
  g_backup_chooser = std::move(chooser);
}

BackupChooser backup_chooser() {
  std::lock_guard lock(g_picker_mutex);
  return g_backup_chooser;
}

}  // namespace plixa
