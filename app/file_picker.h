// The native open-file dialogs. The window installs the desktop's dialogs; the serve and call faces have
// none: `pick_files` answers no paths there (the browser picks with its own input and sends the file's bytes),
// and a restore takes the backup's path typed or pasted into the page.
// A file is attached by path only when this process's dialog handed that path out: the paths `pick_files`
// answers are kept here, each good for one upload.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

// Shows the dialog and returns the chosen paths in its order (empty when cancelled or when none can be shown).
using FilePicker = std::function<std::vector<std::string>()>;
void set_file_picker(FilePicker picker);

// Shows the installed dialog and keeps the paths it answers for one upload each; none where there is no dialog.
std::vector<std::string> run_file_picker();

// Keeps the paths the dialog answered, one use each (a path picked twice may be used twice).
void remember_picked_paths(const std::vector<std::string>& paths);
// Whether the dialog handed out `path` and it is not used yet; a true answer uses it up.
bool take_picked_path(const std::string& path);

// Shows the dialog for one backup file, starting in `folder`; the chosen path as text, or nullopt when
// cancelled. Called from a worker thread, never the window's own.
using BackupChooser = std::function<std::optional<std::string>(const std::filesystem::path& folder)>;
void set_backup_chooser(BackupChooser chooser);
// The installed chooser, or an empty one where this face has no dialog.
BackupChooser backup_chooser();

}  // namespace plixa
