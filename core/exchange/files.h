// Files the program writes for the user and opens for them: the export folders, saving the files the page
// makes (PDFs above all), and what a saved file, a folder or a "mailto:" link must be to be opened.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/paths.h"

namespace plixa {

// The two roots of everything the program saves and opens.
struct FileRoots {
  std::filesystem::path data_dir;
  std::optional<std::filesystem::path> pdf_dir;
};

// The kind's sub-folder of `base`, created with its parents. Throws Error with the file system's own message.
std::filesystem::path resolve_export_dir(const std::filesystem::path& base, ExportKind kind);

// Creates `target` as a new file (never over an existing one), writes `bytes` and flushes them to disk. A
// failure leaves nothing at `target`. Throws Error with the file system's message.
void write_new_file(const std::filesystem::path& target, std::string_view bytes);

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

// Saves bytes the page made into the folder of their kind; returns the full path as text. Never into the
// backups folder: backups are written by the backup commands only.
std::string save_export_file(const FileRoots& roots, const std::vector<uint8_t>& data, const std::string& filename,
                             const std::optional<std::string>& kind);

// The canonical path of `path` when it exists and lies inside the canonical `root` (the root itself counts).
// Throws Error with the refusal's message.
std::filesystem::path resolve_openable_path(const std::filesystem::path& root, const std::string& path);

// The file or folder `open_file` may hand to the desktop: inside the data or PDF folder (as
// resolve_openable_path), and either a folder or a document of a kind the program writes (PDF, CSV, IIF,
// TXT, PNG, JSON, ZIP) without an execute bit. Throws Error with the page's message.
std::filesystem::path openable_saved_file(const FileRoots& roots, const std::string& path);

// A saved document the served page may fetch: as openable_saved_file, but a file, and inside one of the export
// folders of the data or PDF folder; or a backup (".db" directly in "backups" or "backups/auto") or a
// diagnostic bundle (".zip" directly in "diagnostics") of the data folder. Never the live database, logs or
// anything else of the data folder. Throws Error with the refusal's message.
std::filesystem::path downloadable_saved_file(const FileRoots& roots, const std::string& path);

// A "mailto:" link as the page makes one: addresses, then only subject, body, cc, bcc or to, at most 2000
// characters. Throws Error("Invalid mail address").
void check_mail_link(const std::string& link);

}  // namespace plixa
