/*
 * Loops over POSIX writes and returns a failure's errno, which the message lookup can turn into
 * text.
 */
#include "core/util/os_files.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace plixa {

std::string os_message(int err) { return std::error_code(err, std::system_category()).message(); }

int write_all(int fd, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // After a short write, say 3 of 10 bytes, the next starts at offset 3.
    done += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace plixa
