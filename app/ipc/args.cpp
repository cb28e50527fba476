/*
 * Turns a command's JSON arguments into typed values and refuses those of the wrong kind. Args
 * reads the top-level keys and throws Error through fail; RecordReader reads the fields of one
 * object and throws RecordError. The opt_ readers answer nullopt for a missing or null value.
 * Whole numbers go through whole_reason, while single texts and f64 numbers go through bounded,
 * which notes a value out of bounds but still returns it, so reading goes on.
 */
#include "app/ipc/args.h"

#include <cmath>

#include "core/util/bounds.h"

namespace plixa {

namespace {
// Lives as long as the program, so RecordReader::raw can return a reference even for a missing
// field.
const Json kNull = nullptr;

// Reads a whole number, or returns the reason it does not fit.
std::optional<std::string> whole_reason(const Json& v, const char* type, int64_t min, int64_t max, int64_t& out) {
  // Must come before the signed test, which is true for unsigned values as well:
  // 9223372036854775808 read as int64_t would turn negative. The cast of max relies on max not
  // being negative.
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(max)) return invalid_integer(u, type);
    out = static_cast<int64_t>(u);
    return std::nullopt;
  }
  if (v.is_number_integer()) {
    int64_t i = v.get<int64_t>();
    if (i < min || i > max) return invalid_integer(i, type);
    out = i;
    return std::nullopt;
  }
  // Reached by everything that isn't an integer in the JSON, so 5.0 is refused although its value
  // is whole.
  return invalid_type(v, type);
}

// The bounds of core/util/bounds.h, for the values a write command reads: a value out of bounds is handed to
// the command's watch, which refuses it once the command's own checks have passed.
const std::string& bounded(const char* key, const std::string& value) {
  // With no watch set, nothing is checked. The text check also depends on the watch's dates().
  if (const BoundsWatch* watch = bounds_watch())
    if (auto refusal = text_out_of_bounds(key, value, watch->dates())) note_out_of_bounds(std::move(*refusal));
  return value;
}

double bounded(const char* key, double value) {
  if (bounds_watch())
    if (auto refusal = number_out_of_bounds(key, value)) note_out_of_bounds(std::move(*refusal));
  return value;
}
}  // namespace

// ---------------------------------------------------------------- RecordReader

RecordReader::RecordReader(const Json& value, std::string struct_name, std::optional<std::string> signed_in)
    : value_(value), name_(std::move(struct_name)), signed_in_(std::move(signed_in)) {
  // Checked once here, so the other methods can take value_ to be an object.
  if (!value_.is_object()) throw RecordError(invalid_type(value_, name_));
}

// The signed-in name wins over the one sent, but the field is still read first: a missing or
// non-text value fails even when someone is signed in.
std::string RecordReader::author(const char* field) const {
  std::string sent = text(field);
  return signed_in_ ? *signed_in_ : sent;
}

// Here a signed-in name is returned even when the field was not sent.
std::optional<std::string> RecordReader::opt_author(const char* field) const {
  std::optional<std::string> sent = opt_text(field);
  return signed_in_ ? signed_in_ : sent;
}

// Treats null like a missing field. The pointer leads into the JSON value and is good only as long
// as that value.
const Json* RecordReader::get(const char* field) const {
  auto it = value_.find(field);
  if (it == value_.end() || it->is_null()) return nullptr;
  return &*it;
}

bool RecordReader::has(const char* field) const { return get(field) != nullptr; }

// Unlike has, counts a null: for {"x": null} present is true and has is false.
bool RecordReader::present(const char* field) const { return value_.contains(field); }

const Json& RecordReader::sequence(const char* field) const {
  if (!present(field)) throw RecordError(missing_field(field));
  // A null field gets this far, and raw gives it as null, so it is reported as a wrong type and
  // not as missing.
  const Json& v = raw(field);
  if (!v.is_array()) throw RecordError(invalid_type(v, "a sequence"));
  return v;
}

const Json& RecordReader::raw(const char* field) const {
  const Json* v = get(field);
  return v ? *v : kNull;
}

std::string RecordReader::text(const char* field) const {
  auto v = opt_text(field);
  if (!v) throw RecordError(missing_field(field));
  return *v;
}

std::optional<std::string> RecordReader::opt_text(const char* field) const {
  const Json* v = get(field);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw RecordError(invalid_type(*v, "a string"));
  return bounded(field, v->get_ref<const std::string&>());
}

std::optional<std::string> RecordReader::opt_clearable_date(const char* field) const {
  const Json* v = get(field);
  // An empty text skips the bounds check and comes back as "", which callers can tell from nullopt
  // for a field that wasn't sent.
  if (v && v->is_string() && v->get_ref<const std::string&>().empty()) return std::string();
  return opt_text(field);
}

double RecordReader::number(const char* field) const {
  auto v = opt_number(field);
  if (!v) throw RecordError(missing_field(field));
  return *v;
}

std::optional<double> RecordReader::opt_number(const char* field) const {
  const Json* v = get(field);
  if (!v) return std::nullopt;
  // Integers pass too, so 3 is read as 3.0.
  if (!v->is_number()) throw RecordError(invalid_type(*v, "f64"));
  return bounded(field, v->get<double>());
}

int64_t RecordReader::whole(const char* field, const char* type, int64_t min, int64_t max) const {
  auto v = opt_whole(field, type, min, max);
  if (!v) throw RecordError(missing_field(field));
  return *v;
}

std::optional<int64_t> RecordReader::opt_whole(const char* field, const char* type, int64_t min, int64_t max) const {
  const Json* v = get(field);
  if (!v) return std::nullopt;
  int64_t out = 0;
  // out holds a value only when no reason came back, so the throw must come before it is used.
  if (auto reason = whole_reason(*v, type, min, max, out)) throw RecordError(*reason);
  return out;
}

bool RecordReader::yes_no(const char* field) const {
  auto v = opt_yes_no(field);
  if (!v) throw RecordError(missing_field(field));
  return *v;
}

std::optional<bool> RecordReader::opt_yes_no(const char* field) const {
  const Json* v = get(field);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) throw RecordError(invalid_type(*v, "a boolean"));
  return v->get<bool>();
}

std::vector<std::string> RecordReader::texts(const char* field) const {
  auto v = opt_texts(field);
  if (!v) throw RecordError(missing_field(field));
  return *v;
}

// An empty list is a value, different from nullopt. One item that isn't text refuses the whole
// list, and the items don't go through bounded.
std::optional<std::vector<std::string>> RecordReader::opt_texts(const char* field) const {
  const Json* v = get(field);
  if (!v) return std::nullopt;
  if (!v->is_array()) throw RecordError(invalid_type(*v, "a sequence"));
  std::vector<std::string> out;
  for (const Json& s : *v) {
    if (!s.is_string()) throw RecordError(invalid_type(s, "a string"));
    out.push_back(s.get<std::string>());
  }
  return out;
}

// ---------------------------------------------------------------- Args

Args::Args(std::string command, const Json& args) : command_(std::move(command)), args_(args) {}

// Always throws, so callers need no return after it. A bad limit gives "invalid args `limit` for
// command `list_audit_log`: " and then the reason.
void Args::fail(const char* key, const std::string& reason) const {
  throw Error(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason));
}

const Json* Args::find(const char* key) const {
  // Arguments that aren't an object act as if no key was sent: optional readers answer nullopt and
  // required ones fail. Unlike RecordReader::get, a null value is returned as found, so the opt_
  // readers test for it themselves.
  if (!args_.is_object()) return nullptr;
  auto it = args_.find(key);
  return it == args_.end() ? nullptr : &*it;
}

// Only an absent key counts as missing; a null passes here and is then refused by the typed
// readers for its type.
const Json& Args::required(const char* key) const {
  const Json* v = find(key);
  if (!v) fail(key, fmt::format("command {} missing required key {}", command_, key));
  return *v;
}

// The reference leads into the arguments' own JSON, so a caller that outlives them needs a copy.
const std::string& Args::text(const char* key) const {
  const Json& v = required(key);
  if (!v.is_string()) fail(key, invalid_type(v, "a string"));
  return bounded(key, v.get_ref<const std::string&>());
}

std::optional<std::string> Args::opt_text(const char* key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) fail(key, invalid_type(*v, "a string"));
  return bounded(key, v->get_ref<const std::string&>());
}

double Args::number(const char* key) const {
  const Json& v = required(key);
  if (!v.is_number()) fail(key, invalid_type(v, "f64"));
  return bounded(key, v.get<double>());
}

std::optional<double> Args::opt_number(const char* key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_number()) fail(key, invalid_type(*v, "f64"));
  return bounded(key, v->get<double>());
}

int64_t Args::whole(const char* key, const char* type, int64_t min, int64_t max) const {
  const Json& v = required(key);
  int64_t out = 0;
  if (auto reason = whole_reason(v, type, min, max, out)) fail(key, *reason);
  return out;
}

std::optional<int64_t> Args::opt_whole(const char* key, const char* type, int64_t min, int64_t max) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  int64_t out = 0;
  if (auto reason = whole_reason(*v, type, min, max, out)) fail(key, *reason);
  return out;
}

bool Args::yes_no(const char* key) const {
  const Json& v = required(key);
  if (!v.is_boolean()) fail(key, invalid_type(v, "a boolean"));
  return v.get<bool>();
}

std::optional<bool> Args::opt_yes_no(const char* key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_boolean()) fail(key, invalid_type(*v, "a boolean"));
  return v->get<bool>();
}

std::vector<std::string> Args::texts(const char* key) const {
  const Json& v = required(key);
  if (!v.is_array()) fail(key, invalid_type(v, "a sequence"));
  std::vector<std::string> out;
  for (const Json& s : v) {
    if (!s.is_string()) fail(key, invalid_type(s, "a string"));
    out.push_back(s.get<std::string>());
  }
  return out;
}

// Takes a JSON array of numbers from 0 to 255. [0, 255, 256] fails at 256, so the cast below can't
// lose anything.
std::vector<uint8_t> Args::bytes(const char* key) const {
  const Json& v = required(key);
  if (!v.is_array()) fail(key, invalid_type(v, "a sequence"));
  std::vector<uint8_t> out;
  out.reserve(v.size());
  for (const Json& b : v) {
    int64_t x = 0;
    if (auto reason = whole_reason(b, "u8", 0, 255, x)) fail(key, *reason);
    out.push_back(static_cast<uint8_t>(x));
  }
  return out;
}

// Leaves the type to the caller, and a null counts as present.
const Json& Args::any(const char* key) const { return required(key); }

}  // namespace plixa
