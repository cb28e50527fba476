// Reading a command's arguments by their camelCase keys, with the exact error texts the page sees:
//   invalid args `{key}` for command `{command}`: {reason}
#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/mutation_receipts.h"
#include "core/util/error.h"
#include "core/util/json.h"

namespace plixa {

// Thrown inside record reading; Args turns it into the full "invalid args" text.
struct RecordError : Error {
  using Error::Error;
};

// Reads the fields of one `input` record (snake_case keys). Unknown keys are ignored.
class RecordReader {
 public:
  // Throws RecordError("invalid type: ..., expected struct {name}") when `value` is not an object.
  RecordReader(const Json& value, std::string struct_name, std::optional<std::string> signed_in = std::nullopt);

  std::string text(const char* field) const;
  std::optional<std::string> opt_text(const char* field) const;
  // A date the caller may clear: "" (no date) passes the date bound, any other text is held to it.
  std::optional<std::string> opt_clearable_date(const char* field) const;
  double number(const char* field) const;
  std::optional<double> opt_number(const char* field) const;
  int64_t whole(const char* field, const char* type = "i64", int64_t min = std::numeric_limits<int64_t>::min(),
                int64_t max = std::numeric_limits<int64_t>::max()) const;
  std::optional<int64_t> opt_whole(const char* field, const char* type = "i64",
                                   int64_t min = std::numeric_limits<int64_t>::min(),
                                   int64_t max = std::numeric_limits<int64_t>::max()) const;
  bool yes_no(const char* field) const;
  std::optional<bool> opt_yes_no(const char* field) const;
  std::vector<std::string> texts(const char* field) const;
  std::optional<std::vector<std::string>> opt_texts(const char* field) const;
  // A "by" field (who wrote, made or moved something): the signed-in user's name when a session let the
  // caller in, else the page's text. The field is read all the same, so a missing or mistyped one still fails.
  std::string author(const char* field) const;
  std::optional<std::string> opt_author(const char* field) const;
  // A required array member whose items are records; RecordError when it is missing or not an array.
  const Json& sequence(const char* field) const;
  // A nested value, taken as it is (null when absent).
  const Json& raw(const char* field) const;
  bool has(const char* field) const;
  // Whether the key was sent at all, null included (an explicit null can mean "clear").
  bool present(const char* field) const;

 private:
  const Json* get(const char* field) const;  // nullptr when absent or null
  const Json& value_;
  std::string name_;
  std::optional<std::string> signed_in_;
};

// The bounds of an "i64" argument, for the calls that take any whole number.
inline constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
inline constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();

class Args {
 public:
  Args(std::string command, const Json& args);

  const std::string& command() const { return command_; }
  const Json& json() const { return args_; }

  // The text as the arguments hold it: a caller that keeps it copies it.
  const std::string& text(const char* key) const;
  std::optional<std::string> opt_text(const char* key) const;
  double number(const char* key) const;
  std::optional<double> opt_number(const char* key) const;
  // Whole numbers are unsigned (counts, limits, offsets) unless a range says otherwise.
  int64_t whole(const char* key, const char* type = "u32", int64_t min = 0,
                int64_t max = std::numeric_limits<uint32_t>::max()) const;
  std::optional<int64_t> opt_whole(const char* key, const char* type = "u32", int64_t min = 0,
                                   int64_t max = std::numeric_limits<uint32_t>::max()) const;
  bool yes_no(const char* key) const;
  std::optional<bool> opt_yes_no(const char* key) const;
  std::vector<std::string> texts(const char* key) const;
  std::vector<uint8_t> bytes(const char* key) const;
  const Json& any(const char* key) const;

  // A record: `read` gets a RecordReader for the object and builds the record.
  template <typename F>
  auto record(const char* key, const char* struct_name, F&& read) const
      -> decltype(read(std::declval<RecordReader&>())) {
    const Json& v = required(key);
    try {
      RecordReader r(v, struct_name, caller_name_);
      return read(r);
    } catch (const RecordError& e) {
      fail(key, e.what());
    }
  }
  template <typename F>
  auto opt_record(const char* key, const char* struct_name, F&& read) const
      -> std::optional<decltype(read(std::declval<RecordReader&>()))> {
    const Json* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    try {
      RecordReader r(*v, struct_name, caller_name_);
      return read(r);
    } catch (const RecordError& e) {
      fail(key, e.what());
    }
  }
  // A list of records.
  template <typename F>
  auto records(const char* key, const char* struct_name, F&& read) const
      -> std::vector<decltype(read(std::declval<RecordReader&>()))> {
    const Json& v = required(key);
    if (!v.is_array()) fail(key, invalid_type(v, "a sequence"));
    std::vector<decltype(read(std::declval<RecordReader&>()))> out;
    try {
      for (const Json& item : v) {
        RecordReader r(item, struct_name, caller_name_);
        out.push_back(read(r));
      }
    } catch (const RecordError& e) {
      fail(key, e.what());
    }
    return out;
  }

  // The optional `requestKey` of a keyed mutation, paired with the command's name from its record as the scope
  // of its receipt.
  RequestKey request_key() const { return RequestKey{opt_text("requestKey"), command_}; }

  // The optional session id every gated command may carry.
  std::optional<std::string> session_id() const { return opt_text("sessionId"); }

  // The user the dispatcher's session gate let in, for audit rows: none for the local user ("anonymous"), and
  // none for the commands the gate leaves alone (those that read their own session).
  // A session id of the wrong kind is refused here, where the handler reads it among its arguments.
  std::optional<std::string> caller() const {
    session_id();
    return caller_;
  }
  void set_caller(std::optional<std::string> user_id, std::optional<std::string> user_name = std::nullopt) {
    caller_ = std::move(user_id);
    caller_name_ = std::move(user_name);
  }
  // The same arguments' caller over other JSON (a record rebuilt from another shape); `args` must outlive it.
  Args over(const Json& args) const {
    Args out(command_, args);
    out.set_caller(caller_, caller_name_);
    return out;
  }

  [[noreturn]] void fail(const char* key, const std::string& reason) const;

 private:
  const Json* find(const char* key) const;  // nullptr when absent
  const Json& required(const char* key) const;
  std::string command_;
  const Json& args_;
  std::optional<std::string> caller_;
  std::optional<std::string> caller_name_;
};

}  // namespace plixa
