// The process-wide log. Lines start with their bracketed area tag; see log.cpp for the file format.
#pragma once
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace plixa::log {

enum class Level { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

// Name of the environment variable holding the level specification.
inline constexpr const char* kLevelVariable = "PLIXA_LOG";

// Starts logging for a data folder: file logger in "logs", or standard error (see log.cpp).
void start(const std::filesystem::path& data_dir);
// Test helper: stops logging and closes the file.
void stop();
// Captures every line in memory as well (tests read the text the user would see).
void capture_for_tests(bool on);
std::string captured();

bool enabled(Level level, const char* file);
void write(Level level, const char* file, int line, const std::string& message);

}  // namespace plixa::log

#define PLX_LOG(level, ...)                                                       \
  do {                                                                            \
    if (::plixa::log::enabled(level, __FILE__))                                   \
      ::plixa::log::write(level, __FILE__, __LINE__, ::fmt::format(__VA_ARGS__)); \
  } while (0)
#define LOG_ERROR(...) PLX_LOG(::plixa::log::Level::Error, __VA_ARGS__)
#define LOG_WARN(...) PLX_LOG(::plixa::log::Level::Warn, __VA_ARGS__)
#define LOG_INFO(...) PLX_LOG(::plixa::log::Level::Info, __VA_ARGS__)
#define LOG_DEBUG(...) PLX_LOG(::plixa::log::Level::Debug, __VA_ARGS__)

namespace plixa {

// One timed operation: a correlation id, a kind label and a monotonic start.
struct OperationContext {
  std::string correlation_id;
  std::string kind;
  std::chrono::steady_clock::time_point started;
};

OperationContext new_operation_context(std::string kind);
// Whole milliseconds of a duration, rounded down.
unsigned long long whole_milliseconds(std::chrono::nanoseconds d);
// Whole milliseconds since the context began, rounded down.
unsigned long long elapsed_ms(const OperationContext& ctx);
// " correlation={} elapsed={}ms" for the context, to end an own-template line.
std::string timing_suffix(const OperationContext& ctx);
// The generic line: "[{kind}] {message} correlation={} elapsed={}ms" at information level.
void log_generic(const OperationContext& ctx, const std::string& message);

}  // namespace plixa
