// Modules next to the executable, loaded by the faces that need them (the window, the HTTP servers).
#pragma once
#include <filesystem>

namespace plixa {

// `file_name` in the executable's own folder (argv0's when /proc/self/exe cannot be read).
std::filesystem::path module_beside_executable(const char* file_name, const char* argv0 = nullptr);

}  // namespace plixa
