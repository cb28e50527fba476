/*
 * Turns instants into date text and date text back into instants, and does calendar arithmetic on
 * dates kept as strings. The functions that ask for the current moment go through now(), so a
 * pinned instant reaches them too; the pin is shared by all threads behind one mutex. Formatting
 * runs from a time point through time_t and std::tm to strftime, which carries whole seconds, so
 * rfc3339_exact adds the fraction itself. The parsers check the shape by hand and leave it to
 * std::chrono to decide whether the day exists.
 */
#include "core/util/clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string_view>

#include "core/util/error.h"

namespace plixa {

namespace {
std::mutex g_clock_mutex;
// Guarded by g_clock_mutex. Empty means the system clock is read, so passing nullopt to
// set_clock_for_tests ends a pin.
std::optional<TimePoint> g_fixed;
}  // namespace

TimePoint now() {
  std::lock_guard lock(g_clock_mutex);
  return g_fixed ? *g_fixed : std::chrono::system_clock::now();
}

void set_clock_for_tests(std::optional<TimePoint> fixed) {
  std::lock_guard lock(g_clock_mutex);
  g_fixed = fixed;
}

static std::string format_tm(const std::tm& tm, const char* fmt) {
  char buf[128];
  // strftime returns 0 when the result does not fit the buffer, so a format that is too long gives
  // an empty string, not a cut one.
  size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
  return std::string(buf, n);
}

std::string format_utc(TimePoint t, const char* fmt) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return format_tm(tm, fmt);
}

std::string format_local(TimePoint t, const char* fmt) {
  std::time_t tt = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  return format_tm(tm, fmt);
}

std::string now_rfc3339() { return format_utc(now(), "%Y-%m-%dT%H:%M:%S+00:00"); }
std::string rfc3339_exact(TimePoint t, const char* offset) {
  // floor, unlike a cast toward zero, keeps the fraction non-negative before 1970: -0.25 s becomes
  // whole second -1 and 750000000 ns.
  const auto whole = std::chrono::floor<std::chrono::seconds>(t);
  long long nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(t - whole).count();
  std::string fraction;
  if (nanos != 0) {
    int digits = 9;
    // Drops three zeros at a time: 120000 ns becomes 120 with 6 digits, padded to ".000120";
    // 500000000 ns stops at 3 digits, ".500".
    while (digits > 3 && nanos % 1000 == 0) {
      nanos /= 1000;
      digits -= 3;
    }
    fraction = fmt::format(".{:0{}}", nanos, digits);
  }
  return format_utc(whole, "%Y-%m-%dT%H:%M:%S") + fraction + offset;
}

std::string now_sqlite_utc() {
  // The text changes once a second; an import asks for it once a row.
  thread_local std::time_t second = -1;
  thread_local std::string text;
  const std::time_t t = std::chrono::system_clock::to_time_t(now());
  if (t != second) {
    // Formats the t compared above, not a second now(), so the cached text and its second cannot
    // drift apart. Each thread has its own cache, which therefore needs no lock.
    text = format_utc(std::chrono::system_clock::from_time_t(t), "%Y-%m-%d %H:%M:%S");
    second = t;
  }
  return text;
}
std::string today_utc() { return format_utc(now(), "%Y-%m-%d"); }
std::string today_local() { return format_local(now(), "%Y-%m-%d"); }

std::string start_of_year_utc(int years_back) {
  const int year = std::stoi(format_utc(now(), "%Y")) - years_back;
  return fmt::format("{:04}-01-01", year);
}

TimePoint parse_rfc3339(std::string_view s) {
  size_t i = 0;
  // Reads exactly n digits at i and moves past them. The lambdas share i, so their calls must
  // follow the order of the text.
  auto digits = [&](size_t n) -> int {
    int v = 0;
    for (size_t k = 0; k < n; ++k, ++i) {
      if (i >= s.size()) throw Error("premature end of input");
      if (s[i] < '0' || s[i] > '9') throw Error("input contains invalid characters");
      v = v * 10 + (s[i] - '0');
    }
    return v;
  };
  auto expect = [&](std::string_view allowed) {
    if (i >= s.size()) throw Error("premature end of input");
    if (allowed.find(s[i]) == std::string_view::npos) throw Error("input contains invalid characters");
    ++i;
  };
  int year = digits(4);
  expect("-");
  int month = digits(2);
  expect("-");
  int day = digits(2);
  expect("Tt ");
  int hour = digits(2);
  expect(":");
  int minute = digits(2);
  expect(":");
  int second = digits(2);
  int64_t nanos = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    size_t start = i, count = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // Digits after the ninth are passed over without being kept, which holds nanos below one
      // second. ".5" is read as 5 and scaled by ten eight times below, to 500000000.
      if (count < 9) nanos = nanos * 10 + (s[i] - '0');
      ++count;
      ++i;
    }
    if (i == start) throw Error(i >= s.size() ? "premature end of input" : "input contains invalid characters");
    for (size_t k = count; k < 9; ++k) nanos *= 10;
  }
  int offset_minutes = 0;
  if (i >= s.size()) throw Error("premature end of input");
  if (s[i] == 'Z' || s[i] == 'z') {
    ++i;
  } else if (s[i] == '+' || s[i] == '-') {
    int sign = s[i] == '-' ? -1 : 1;
    ++i;
    int oh = digits(2);
    expect(":");
    int om = digits(2);
    if (oh > 23 || om > 59) throw Error("input is out of range");
    offset_minutes = sign * (oh * 60 + om);
  } else {
    throw Error("input contains invalid characters");
  }
  if (i != s.size()) throw Error("trailing input");
  std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                  std::chrono::day{static_cast<unsigned>(day)}};
  // ok() covers month lengths and leap years. Second 60 is let through in any minute, for the next
  // line to fold.
  if (!ymd.ok() || hour > 23 || minute > 59 || second > 60) throw Error("input is out of range");
  if (second == 60) second = 59;  // a leap second is held as the last second of its minute
  // The offset is local time minus UTC, so it is subtracted: 01:30+02:00 is 23:30 UTC on the day
  // before.
  auto t = std::chrono::sys_days(ymd) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
           std::chrono::seconds(second) + std::chrono::nanoseconds(nanos) - std::chrono::minutes(offset_minutes);
  return std::chrono::time_point_cast<TimePoint::duration>(t);
}

bool parse_date(const std::string& text, int& year, int& month, int& day) {
  // With the shape checked first, stoi sees digits only and cannot throw. A wrong shape leaves the
  // outputs untouched; an impossible day such as 2025-02-30 sets them and still returns false.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  year = std::stoi(text.substr(0, 4));
  month = std::stoi(text.substr(5, 2));
  day = std::stoi(text.substr(8, 2));
  return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                     std::chrono::day{static_cast<unsigned>(day)}}
      .ok();
}

bool is_valid_date(const std::string& text) {
  int y, m, d;
  return parse_date(text, y, m, d);
}

std::string add_days(const std::string& date, int days) {
  int y, m, d;
  // Text that is not a date comes back unchanged, without an error.
  if (!parse_date(date, y, m, d)) return date;
  std::chrono::sys_days sd =
      std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} / std::chrono::day{static_cast<unsigned>(d)};
  // sys_days counts days, so month and year ends carry by themselves: 2024-02-28 plus 2 is
  // 2024-03-01.
  sd += std::chrono::days{days};
  std::chrono::year_month_day ymd{sd};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

std::string add_months(const std::string& date, int months) {
  int y, m, d;
  if (!parse_date(date, y, m, d)) return date;
  // Months counted from year 0. For 2024-03-31 less one month the index is 24289, which gives year
  // 2024 and month 2, and the day is held to 29.
  const int index = y * 12 + (m - 1) + months;
  // Integer division rounds toward zero, so a negative index is shifted to round down: -1 gives
  // year -1, month 12.
  const int year = index >= 0 ? index / 12 : (index - 11) / 12;
  const int month = index - year * 12 + 1;
  const unsigned last = static_cast<unsigned>(
      (std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / std::chrono::last).day());
  return fmt::format("{:04}-{:02}-{:02}", year, month, std::min(static_cast<unsigned>(d), last));
}

}  // namespace plixa
