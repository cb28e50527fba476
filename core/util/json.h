// The JSON value every command takes and gives (keys in the order written), the reading of JSON text from
// outside and from our own files with its nesting bound, and the texts every reader gives for a value of the
// wrong kind or a missing field. The writing is in json_writer.h.
#pragma once
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plixa {

// Keys keep the order in which they were written: records serialize in declared field order.
using Json = nlohmann::ordered_json;

// Compact JSON; invalid UTF-8 (imported text) is replaced instead of throwing.
std::string dump_json(const Json& value);

// How an argument error names the value it got: `null`, "boolean `true`", "integer `5`", "floating point
// `1.5`", "string \"abc\"", "sequence", "map".
std::string describe_json(const Json& v);

// The decoder's texts for a value of the wrong kind and for an absent field, as every reader of arguments,
// records, stored events and settings words them: "invalid type: <what v is>, expected <expected>" and
// "missing field `<field>`".
std::string invalid_type(const Json& v, std::string_view expected);
// The same for a value another reader has already described (a TOML node).
std::string invalid_type_described(std::string_view described, std::string_view expected);
std::string missing_field(std::string_view field);
// A whole number outside the range its reader takes, and an array of the wrong length for the record it holds:
// "invalid value: integer `<value>`, expected <expected>" and "invalid length <length>, expected <expected>".
std::string invalid_integer(int64_t value, std::string_view expected);
std::string invalid_integer(uint64_t value, std::string_view expected);
std::string invalid_length(size_t length, std::string_view expected);

// Parses JSON text; throws plixa::Error with the parser's message, or "JSON nested deeper than 64 levels" before
// parsing text whose arrays and objects nest deeper than that.
Json parse_json(const std::string& text);

// JSON that this program wrote and now reads back (a table cell, a file), with `what` naming the record, as in
// "stored event 7 (PurchaseOrderCreated)". Text nested too deep fails with "<what>: JSON nested deeper than 64
// levels"; other failures keep the parser's message, as parse_json gives it.
Json parse_stored_json(const std::string& text, const std::string& what);

// The nesting bound alone, for a reader that parses the text its own way: throws the depth error of
// parse_stored_json.
void check_stored_json_depth(const std::string& text, const std::string& what);

// Optional text as JSON: null when absent.
template <typename T>
Json opt_json(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

}  // namespace plixa
