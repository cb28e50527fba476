// Handing saved files, folders and mail links to the desktop: its open action (xdg-open), and a browser for a
// PDF the desktop has no viewer for. Every call returns once the program has started; nothing waits for it.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

// Told how a started program ended: its exit status, or -1 when a signal stopped it.
using ExitFn = std::function<void(int status)>;

// The platform's launch call: runs argv[0] (looked up on PATH) with the rest as its arguments, never through a
// shell, with no streams of ours and in a session of its own. Returns nullopt once it has started, else the
// reason it could not; `on_exit`, when given, is called from another thread when it ends.
using LaunchFn = std::optional<std::string> (*)(const std::vector<std::string>& argv, ExitFn on_exit);
std::optional<std::string> start_program(const std::vector<std::string>& argv, ExitFn on_exit = nullptr);
// Tests replace the launcher so nothing is ever started; nullptr puts the real one back.
void set_launcher_for_tests(LaunchFn launcher);

// Starts the desktop's open action on a file or folder. When it fails on a PDF, the user's browser ($BROWSER,
// then the usual ones) is started on the file instead; other failures after the start are logged.
std::optional<std::string> open_on_desktop(const std::filesystem::path& item);

// Starts the desktop's open action on a checked "mailto:" link.
std::optional<std::string> open_mail_link(const std::string& link);

}  // namespace plixa
