#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace plixa {

// Keys keep the order in which they were written: records serialize in declared field order.
using Json = nlohmann::ordered_json;

// Compact JSON; invalid UTF-8 (imported text) is replaced instead of throwing.
std::string dump_json(const Json& value);

// How an argument error names the value it got: `null`, "boolean `true`", "integer `5`", "floating point
// `1.5`", "string \"abc\"", "sequence", "map".
std::string describe_json(const Json& v);

// Parses JSON text; throws plixa::Error with the parser's message.
Json parse_json(const std::string& text);

// Optional text as JSON: null when absent.
template <typename T>
Json opt_json(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

}  // namespace plixa
