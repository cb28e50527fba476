// The two rules every file write of the program shares: the operating system's own text for an error, and a
// write that goes on until every byte is out.
#pragma once
#include <string>
#include <string_view>

namespace plixa {

// The system's text for an error number (errno).
std::string os_message(int err);

// Writes every byte to the descriptor, going on after a signal interrupts it; 0 once all are written, else
// the error number of the failed write.
int write_all(int fd, std::string_view bytes);

}  // namespace plixa
