// The attachments panel's file picker. The window installs the desktop's native open-file dialog; the serve
// and call faces have none, and `pick_files` answers no paths there (the browser picks with its own input).
#pragma once
#include <functional>
#include <vector>
#include <string>

namespace plixa {

// Shows the dialog and returns the chosen paths in its order (empty when cancelled or when none can be shown).
using FilePicker = std::function<std::vector<std::string>()>;
void set_file_picker(FilePicker picker);

}  // namespace plixa
