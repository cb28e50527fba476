// Files the program writes for the user and opens for them: the export folders, saving the files the page
// makes (PDFs above all), and handing a saved file, a folder or a "mailto:" link to the desktop.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/paths.h"

namespace plixa {

// The two roots of everything the program saves and opens.
struct FileRoots {
  std::filesystem::path data_dir;
  std::optional<std::filesystem::path> pdf_dir;
};

// The kind's sub-folder of `base`, created with its parents. Throws Error with the file system's own message.
std::filesystem::path resolve_export_dir(const std::filesystem::path& base, ExportKind kind);

// Replaces `target` with `bytes`: written to a temporary file in the same folder, flushed, then renamed into
// place, so a failed write leaves an earlier file of that name as it was. Throws Error with the file
// system's message.
void write_file_replacing(const std::filesystem::path& target, std::string_view bytes);

// A path as text for the page; bytes with no Unicode form become U+FFFD.
std::string path_to_text(const std::filesystem::path& path);

// The file name `save_export_file` uses: the last component of what was sent, reduced to letters and digits
// of any script, spaces, "-", "." and "_", trimmed. Throws Error("Invalid filename") for a name with a
// control character, an empty result or one that begins with ".".
std::string clean_export_file_name(const std::string& filename);

// Saves bytes the page made into the folder of their kind; returns the full path as text.
std::string save_export_file(const FileRoots& roots, const std::vector<uint8_t>& data, const std::string& filename,
                             const std::optional<std::string>& kind);

// The canonical path of `path` when it exists and lies inside the canonical `root` (the root itself counts).
// Throws Error with the refusal's message.
std::filesystem::path resolve_openable_path(const std::filesystem::path& root, const std::string& path);

// Whether a verbatim path ("\\?\C:\...") names the same file without its first four characters.
bool simplify_verbatim_path(const std::string& path);

// Opens a saved file or folder inside the data or PDF folder with its associated program, or a "mailto:"
// link with the mail program. Throws Error with the page's message on failure.
void open_file(const FileRoots& roots, const std::string& path);

// Hands a file or folder to the desktop's open action, as one argument no shell parses, and returns once it
// has been handed over. Returns nullopt on success, else the reason.
std::optional<std::string> open_with_desktop(const std::filesystem::path& item);

// The platform's launch call: runs argv[0] (looked up on PATH) with the rest as its arguments, never through
// a shell. With `wait_for_handover` it waits until the opener has handed the item over (or has failed);
// otherwise it returns once the program has started. Returns nullopt on success, else the reason.
using LaunchFn = std::optional<std::string> (*)(const std::vector<std::string>& argv, bool wait_for_handover);
// Tests replace the launcher so nothing is ever started; nullptr puts the real one back.
void set_launcher_for_tests(LaunchFn launcher);

}  // namespace plixa
