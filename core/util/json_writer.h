// How the back end writes JSON text: dump_json (core/util/json.h) for every reply, receipt payload, webhook body
// and audit text, with the numbers formatted here.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace plixa {

// A 64-bit float as JSON: the shortest decimal that reads back to the same value, plain from 1e-5 to below
// 1e16 with ".0" on whole numbers (1500.0, 0.00001, 1000000000000000.0), otherwise one digit, the point, the
// other digits and a signed exponent without leading zeros (1e+16, 1.5e-7); NaN and the infinities as null.
// One value always gives one text: receipt payloads are compared as text.
std::string format_json_number(double d);

// A text between quotes (escaped, invalid UTF-8 replaced) appended to `out` exactly as dump_json writes it: for
// a writer that puts a long reply's text together row by row as it reads the rows, without a JSON tree.
void append_json_text(std::string& out, const std::string& s);

// dump_json for the unordered JSON type, which keeps its keys sorted at every depth (webhook bodies, audit data).
std::string dump_json(const nlohmann::json& value);

// One object appended to `out` field by field in the order given, each value as dump_json writes it (an absent one
// as null), without a JSON tree: a row of a long reply written as it is read, or a flat object whose keys, given
// in ascending order, make the text dump_json gives for the same unordered object (the audit data of every
// imported row). Keys are plain names.
//   JsonRow(out).text("id", d.id).opt_text("due_date", d.due_date).number("balance_due", d.balance_due).end();
class JsonRow {
 public:
  explicit JsonRow(std::string& out) : out_(out) { out_ += '{'; }
  JsonRow& text(std::string_view key, const std::string& value);
  JsonRow& opt_text(std::string_view key, const std::optional<std::string>& value);
  JsonRow& number(std::string_view key, double value);
  JsonRow& opt_number(std::string_view key, const std::optional<double>& value);
  JsonRow& opt_whole(std::string_view key, const std::optional<int64_t>& value);
  void end() { out_ += '}'; }

 private:
  void key(std::string_view key);
  std::string& out_;
  bool first_ = true;
};

}  // namespace plixa
