// The local time zone for one test, as a POSIX TZ text (the clock itself is pinned with PinnedClock).
#pragma once
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace plixa::test {

// Sets the local time zone for one test ("UTC-10" is ten hours east of UTC, "EST5" five hours west).
class LocalZone {
 public:
  explicit LocalZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~LocalZone() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace plixa::test
