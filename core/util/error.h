// The error an operation throws when it refuses, and the message every lookup of a missing row gives.
#pragma once
#include <stdexcept>
#include <string>

namespace plixa {

// An operation's failure: its message is exactly the text the page shows.
struct Error : std::runtime_error {
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The message of a lookup whose row is not there (an unknown id), as the page shows it.
inline constexpr const char kNoRows[] = "Query returned no rows";

}  // namespace plixa
