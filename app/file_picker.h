// The native open-file dialogs. The window installs the desktop's dialogs; the serve and call faces have
// none: `pick_files` answers no paths there (the browser picks with its own input), and a restore takes the
// backup's path typed or pasted into the page.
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

// Shows the dialog for one backup file, starting in `folder`; the chosen path as text, or nullopt when
// cancelled. Called from a worker thread, never the window's own.
using BackupChooser = std::function<std::optional<std::string>(const std::filesystem::path& folder)>;
void set_backup_chooser(BackupChooser chooser);
// The installed chooser, or an empty one where this face has no dialog.
BackupChooser backup_chooser();

}  // namespace plixa
