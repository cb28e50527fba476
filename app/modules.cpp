/*
 * Builds the path of a file beside the running executable, without checking that the file is
 * there.
 */
#include "app/modules.h"

namespace plixa {

std::filesystem::path module_beside_executable(const char* file_name, const char* argv0) {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) self = argv0 ? std::filesystem::path(argv0) : std::filesystem::path();
  return self.parent_path() / file_name;
}

}  // namespace plixa
