#include "core/util/clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace plixa {

namespace {
std::mutex g_clock_mutex;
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
  const auto whole = std::chrono::floor<std::chrono::seconds>(t);
  long long nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(t - whole).count();
  std::string fraction;
  if (nanos != 0) {
    int digits = 9;
    while (digits > 3 && nanos % 1000 == 0) {
      nanos /= 1000;
      digits -= 3;
    }
    fraction = fmt::format(".{:0{}}", nanos, digits);
  }
  return format_utc(whole, "%Y-%m-%dT%H:%M:%S") + fraction + offset;
}

std::string now_sqlite_utc() { return format_utc(now(), "%Y-%m-%d %H:%M:%S"); }
std::string today_utc() { return format_utc(now(), "%Y-%m-%d"); }
std::string today_local() { return format_local(now(), "%Y-%m-%d"); }

std::string start_of_year_utc(int years_back) {
  const int year = std::stoi(format_utc(now(), "%Y")) - years_back;
  return fmt::format("{:04}-01-01", year);
}

bool parse_date(const std::string& text, int& year, int& month, int& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  year = std::stoi(text.substr(0, 4));
  month = std::stoi(text.substr(5, 2));
  day = std::stoi(text.substr(8, 2));
  if (month < 1 || month > 12 || day < 1) return false;
  static const int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int limit = days_in[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= limit;
}

bool is_valid_date(const std::string& text) {
  int y, m, d;
  return parse_date(text, y, m, d);
}

std::string add_days(const std::string& date, int days) {
  int y, m, d;
  if (!parse_date(date, y, m, d)) return date;
  std::chrono::sys_days sd = std::chrono::year{y} / std::chrono::month{static_cast<unsigned>(m)} /
                             std::chrono::day{static_cast<unsigned>(d)};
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
  const int index = y * 12 + (m - 1) + months;
  const int year = index >= 0 ? index / 12 : (index - 11) / 12;
  const int month = index - year * 12 + 1;
  const unsigned last = static_cast<unsigned>(
      (std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} / std::chrono::last).day());
  return fmt::format("{:04}-{:02}-{:02}", year, month, std::min(static_cast<unsigned>(d), last));
}

}  // namespace plixa
