#pragma once
#include <stdexcept>
#include <string>

namespace plixa {

// An operation's failure: its message is exactly the text the page shows.
struct Error : std::runtime_error {
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace plixa
