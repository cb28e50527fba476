// The program's one clock and its calendar: every rule that asks for "now" asks now(), which a test may pin,
// and every date or instant the program writes or reads is formatted and parsed here (UTC unless a name says local).
#pragma once
#include <chrono>
#include <optional>
#include <string>

namespace plixa {

using TimePoint = std::chrono::system_clock::time_point;

// "Now" for every rule of the program. Tests may pin it.
TimePoint now();
void set_clock_for_tests(std::optional<TimePoint> fixed);

// strftime-style formatting of an instant, in UTC or in the local time zone.
std::string format_utc(TimePoint t, const char* fmt);
std::string format_local(TimePoint t, const char* fmt);

// RFC 3339 in UTC with seconds, e.g. "2025-03-07T09:15:02Z" style with +00:00 offset.
std::string now_rfc3339();
// RFC 3339 in UTC with the fraction of the second in 0, 3, 6 or 9 digits, the fewest that show it exactly, then
// `offset` ("+00:00" or "Z"): "2025-03-01T14:05:09.123456700+00:00", "2025-03-01T14:05:09+00:00".
// Parses "YYYY-MM-DDTHH:MM:SS[.frac](Z|+HH:MM|-HH:MM)" (a blank or "t" may stand for the "T") into its UTC
// instant; a leap second is held as the last second of its minute. Throws plixa::Error saying what is wrong.
TimePoint parse_rfc3339(std::string_view s);
std::string rfc3339_exact(TimePoint t, const char* offset = "+00:00");
// SQLite's datetime('now') form in UTC: "YYYY-MM-DD HH:MM:SS".
std::string now_sqlite_utc();
// Today's date "YYYY-MM-DD" in UTC and in local time.
std::string today_utc();
std::string today_local();

// January 1 of the current UTC year, or of a year `years_back` before it: "YYYY-01-01".
std::string start_of_year_utc(int years_back = 0);

// Parses "YYYY-MM-DD"; false when the text is not a real calendar date.
bool parse_date(const std::string& text, int& year, int& month, int& day);
bool is_valid_date(const std::string& text);
// Adds days to a "YYYY-MM-DD" date.
std::string add_days(const std::string& date, int days);
// Adds calendar months to a "YYYY-MM-DD" date; a day past the end of the month it lands in becomes that
// month's last day (March 31 less one month is February 28 or 29).
std::string add_months(const std::string& date, int months);

}  // namespace plixa
