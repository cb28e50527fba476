/*
 * Turns domain events into their stored JSON and back, and supplies the type names, aggregate ids
 * and error messages that go with them. The position of an alternative in the DomainEvent variant
 * ties the parts together: it picks the name, the aggregate type and, on reading, the case that
 * builds the event. Writing puts a "type" member first and the fields after it. Reading checks the
 * depth, looks for trailing text, parses, finds the type and then takes the fields by name,
 * throwing Error at the first thing that does not fit.
 */
#include "core/board/domain_event.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <set>

#include "core/util/json.h"
#include "core/util/json_writer.h"

namespace plixa {

namespace {

// The order must be that of the alternatives in DomainEvent, since index() selects the name. The
// names are part of the stored text, so renaming one makes events already stored under it
// unreadable.
constexpr std::array<const char*, 13> kVariantNames = {
    "PurchaseOrderCreated",   "PurchaseOrderUpdated", "PurchaseOrderClosed",
    "OrderLineCreated",       "OrderLineMoved",       "OrderLinePromiseDateUpdated",
    "OrderLineCompleted",     "DailySnapshotTaken",   "KpiSnapshotCaptured",
    "SchemasMigrated",        "BackupCreated",        "BackupRestored",
    "IntegrityCheckCompleted"};

// Joins several lambdas into one callable for std::visit. A lambda for an exact type wins over a
// generic `const auto&` one, which can therefore serve as the fallback.
template <class... Ts>
struct overloaded : Ts... {
  using Ts::operator()...;
};

std::string json_string(const std::string& s) {
  try {
    // dump() throws on text that is not valid UTF-8; the library's exception becomes an Error, so
    // callers have one type to handle.
    return Json(s).dump();
  } catch (const nlohmann::json::exception& e) {
    throw Error(e.what());
  }
}

// An absent value is written as null, which FieldReader::find reads back as absent, so optional
// fields survive the round trip.
std::string opt_string(const std::optional<std::string>& s) { return s ? json_string(*s) : "null"; }
std::string opt_number(const std::optional<double>& d) { return d ? format_json_number(*d) : "null"; }

// Builds {"type":"X","a":...,...} member by member.
class ObjectWriter {
 public:
  // The type comes first and the brace stays open, which is why raw() can begin every member with
  // a comma.
  explicit ObjectWriter(const char* type) : out_("{\"type\":" + json_string(type)) {}
  // The value must already be valid JSON and is copied as it is; plain strings go through text(),
  // which quotes and escapes them.
  ObjectWriter& raw(const char* name, const std::string& value) {
    out_ += ",\"";
    out_ += name;
    out_ += "\":";
    out_ += value;
    return *this;
  }
  ObjectWriter& text(const char* name, const std::string& v) { return raw(name, json_string(v)); }
  std::string done() { return out_ + "}"; }

 private:
  std::string out_;
};

// ---------------------------------------------------------------- reading

[[noreturn]] void refuse_type(const Json& v, const char* expected) { throw Error(invalid_type(v, expected)); }

// Line and column (both from 1) of a byte offset into the text.
std::string position(const std::string& text, size_t offset) {
  size_t line = 1, column = 0;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return fmt::format(" at line {} column {}", line, column);
}

// Gives typed access to the members of a parsed object. It keeps only a reference, so the object
// must outlive the reader.
class FieldReader {
 public:
  explicit FieldReader(const Json& obj) : obj_(obj) {}

  // A missing member and a null one both give nullptr; optional fields do not tell them apart.
  const Json* find(const char* name) const {
    auto it = obj_.find(name);
    return it == obj_.end() || it->is_null() ? nullptr : &*it;
  }
  // Here null counts as present, so a required field that is null fails with a type error from the
  // as_ functions and not as a missing field.
  const Json& need(const char* name) const {
    auto it = obj_.find(name);
    if (it == obj_.end()) throw Error(missing_field(name));
    return *it;
  }
  static std::string as_text(const Json& v) {
    if (!v.is_string()) refuse_type(v, "a string");
    return v.get<std::string>();
  }
  // Integers pass too, so a total stored as 10 reads as 10.0.
  static double as_number(const Json& v) {
    if (!v.is_number()) refuse_type(v, "f64");
    return v.get<double>();
  }
  template <typename Int>
  static Int as_int(const Json& v, const char* type) {
    // Unsigned must be tested first: is_number_integer() is also true for unsigned values, and one
    // above the int64_t maximum would wrap if read as signed. For an i32, 3000000000 is above
    // 2147483647 and is refused here.
    if (v.is_number_unsigned()) {
      uint64_t u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<Int>::max())) throw Error(invalid_integer(u, type));
      return static_cast<Int>(u);
    }
    // Negative numbers arrive here. A number written with a fraction, even 1.0, is a float to the
    // parser and falls through to the type error.
    if (v.is_number_integer()) {
      int64_t x = v.get<int64_t>();
      if (x < std::numeric_limits<Int>::min() || x > std::numeric_limits<Int>::max())
        throw Error(invalid_integer(x, type));
      return static_cast<Int>(x);
    }
    refuse_type(v, type);
  }

  std::string text(const char* n) const { return as_text(need(n)); }
  // Only absence gives nullopt; a present value of the wrong type still throws.
  std::optional<std::string> opt_text(const char* n) const {
    const Json* v = find(n);
    return v ? std::optional(as_text(*v)) : std::nullopt;
  }
  double number(const char* n) const { return as_number(need(n)); }
  std::optional<double> opt_number(const char* n) const {
    const Json* v = find(n);
    return v ? std::optional(as_number(*v)) : std::nullopt;
  }
  int32_t i32(const char* n) const { return as_int<int32_t>(need(n), "i32"); }
  int64_t i64(const char* n) const { return as_int<int64_t>(need(n), "i64"); }
  bool boolean(const char* n) const {
    const Json& v = need(n);
    if (!v.is_boolean()) refuse_type(v, "a boolean");
    return v.get<bool>();
  }
  TimePoint instant(const char* n) const {
    const Json& v = need(n);
    // The type is tested here so that a number or an object gets its own message before the text
    // reaches the date parser.
    if (!v.is_string()) refuse_type(v, "an RFC 3339 formatted date and time string");
    return parse_rfc3339(v.get<std::string>());
  }

 private:
  const Json& obj_;
};

// The case numbers follow kVariantNames. Braced initializers are evaluated from left to right, so
// when several fields are bad the error names the first in the order listed.
DomainEvent read_variant(size_t index, const FieldReader& r) {
  switch (index) {
    case 0:
      return PurchaseOrderCreated{r.text("po_id"), r.text("po_number"), r.number("total"), r.text("entry_date")};
    case 1:
      return PurchaseOrderUpdated{r.text("po_id"), r.opt_number("total"), r.opt_text("status")};
    case 2:
      return PurchaseOrderClosed{r.text("po_id"), r.instant("closed_at")};
    case 3:
      return OrderLineCreated{r.text("line_id"),
                              r.text("po_id"),
                              r.text("ordline_id"),
                              r.text("station_id"),
                              r.opt_text("promise_date"),
                              r.opt_text("target_wip_date"),
                              r.opt_text("orig_ship_date"),
                              r.number("ext_resale"),
                              r.number("ext_cost")};
    case 4:
      return OrderLineMoved{r.text("line_id"), r.text("po_id"), r.text("from_station"), r.text("to_station"),
                            r.text("moved_by")};
    case 5:
      return OrderLinePromiseDateUpdated{r.text("line_id"), r.opt_text("old_date"), r.text("new_date")};
    case 6:
      return OrderLineCompleted{r.text("line_id"), r.text("po_id"), r.instant("completed_at")};
    case 7:
      return DailySnapshotTaken{r.text("snapshot_id"), r.text("week_key"), r.i32("day_index")};
    case 8:
      return KpiSnapshotCaptured{r.text("kpi_id"),          r.text("week_ending"),  r.number("weekly_new_po_dollars"),
                                 r.number("total_backlog"), r.i32("overdue_lines"), r.i32("open_lines")};
    case 9:
      return SchemasMigrated{r.i32("from_version"), r.i32("to_version")};
    case 10:
      return BackupCreated{r.text("backup_path"), r.i64("event_count")};
    case 11:
      return BackupRestored{r.text("backup_path"), r.i64("event_count")};
    // Takes the last alternative, index 12. A variant added at the end needs its own case, or it
    // would be read as an integrity check.
    default:
      return IntegrityCheckCompleted{r.boolean("passed"), r.text("details")};
  }
}

// Where the first JSON value of the text ends (just past it); the text's size when it does not end.
size_t first_value_end(const std::string& text) {
  // Text that is empty or blank has no value to find; its full size is returned and the parser is
  // left to report it.
  size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string::npos) return text.size();
  if (text[i] == '{' || text[i] == '[' || text[i] == '"') {
    // Depth stays 0 for a bare string, so its closing quote ends the value; within an object or
    // array a closing quote only ends that string.
    int depth = 0;
    bool in_string = false;
    for (; i < text.size(); ++i) {
      char c = text[i];
      if (in_string) {
        // Skips the character after a backslash, so an escaped quote does not end the string.
        // Braces inside strings are never counted.
        if (c == '\\')
          ++i;
        else if (c == '"') {
          in_string = false;
          if (depth == 0) return i + 1;
        }
      } else if (c == '"') {
        in_string = true;
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        // Either closing sign lowers the depth, without matching it to its opening one; a mismatch
        // such as "{]" is left for the parser to refuse.
        if (--depth == 0) return i + 1;
      }
    }
    // An unclosed value claims the whole text, so the caller sees no trailing characters and the
    // parser reports the early end.
    return text.size();
  }
  // Numbers, literals and stray text run to the next blank: in "12 x" the value ends at offset 2.
  size_t end = text.find_first_of(" \t\r\n", i);
  return end == std::string::npos ? text.size() : end;
}

}  // namespace

// ---------------------------------------------------------------- names

std::string event_type_name(const DomainEvent& e) { return kVariantNames[e.index()]; }

std::string event_aggregate_type(const DomainEvent& e) {
  switch (e.index()) {
    case 0:
    case 1:
    case 2:
      return "PurchaseOrder";
    case 3:
    case 4:
    case 5:
    case 6:
      return "OrderLine";
    case 7:
      return "Snapshot";
    case 8:
      return "KPI";
    // Covers migrations, backups, restores and integrity checks. A new variant also lands here
    // unless it gets a case.
    default:
      return "System";
  }
}

// Events of an order line answer with line_id even when they also carry po_id, in keeping with
// their "OrderLine" aggregate type. Events without an id of their own share the id "system".
std::string event_aggregate_id(const DomainEvent& e) {
  return std::visit(overloaded{
                        [](const PurchaseOrderCreated& x) { return x.po_id; },
                        [](const PurchaseOrderUpdated& x) { return x.po_id; },
                        [](const PurchaseOrderClosed& x) { return x.po_id; },
                        [](const OrderLineCreated& x) { return x.line_id; },
                        [](const OrderLineMoved& x) { return x.line_id; },
                        [](const OrderLinePromiseDateUpdated& x) { return x.line_id; },
                        [](const OrderLineCompleted& x) { return x.line_id; },
                        [](const DailySnapshotTaken& x) { return x.snapshot_id; },
                        [](const KpiSnapshotCaptured& x) { return x.kpi_id; },
                        [](const auto&) { return std::string("system"); },
                    },
                    e);
}

// ---------------------------------------------------------------- numbers and instants

std::string format_instant(TimePoint t, const char* suffix) { return rfc3339_exact(t, suffix); }

// ---------------------------------------------------------------- JSON form

std::string serialize_domain_event(const DomainEvent& e) {
  // The calls below fix the order of the members in the stored text. Reading goes by name and does
  // not depend on that order, but each name must match the one in read_variant.
  ObjectWriter w(kVariantNames[e.index()]);
  std::visit(overloaded{
                 [&](const PurchaseOrderCreated& x) {
                   w.text("po_id", x.po_id).text("po_number", x.po_number);
                   w.raw("total", format_json_number(x.total)).text("entry_date", x.entry_date);
                 },
                 [&](const PurchaseOrderUpdated& x) {
                   // Fields that were not given are written as null and not left out.
                   w.text("po_id", x.po_id).raw("total", opt_number(x.total)).raw("status", opt_string(x.status));
                 },
                 [&](const PurchaseOrderClosed& x) {
                   w.text("po_id", x.po_id).text("closed_at", format_instant(x.closed_at, "Z"));
                 },
                 [&](const OrderLineCreated& x) {
                   w.text("line_id", x.line_id).text("po_id", x.po_id).text("ordline_id", x.ordline_id);
                   w.text("station_id", x.station_id).raw("promise_date", opt_string(x.promise_date));
                   w.raw("target_wip_date", opt_string(x.target_wip_date));
                   w.raw("orig_ship_date", opt_string(x.orig_ship_date));
                   w.raw("ext_resale", format_json_number(x.ext_resale));
                   w.raw("ext_cost", format_json_number(x.ext_cost));
                 },
                 [&](const OrderLineMoved& x) {
                   w.text("line_id", x.line_id).text("po_id", x.po_id).text("from_station", x.from_station);
                   w.text("to_station", x.to_station).text("moved_by", x.moved_by);
                 },
                 [&](const OrderLinePromiseDateUpdated& x) {
                   w.text("line_id", x.line_id).raw("old_date", opt_string(x.old_date)).text("new_date", x.new_date);
                 },
                 [&](const OrderLineCompleted& x) {
                   w.text("line_id", x.line_id).text("po_id", x.po_id);
                   w.text("completed_at", format_instant(x.completed_at, "Z"));
                 },
                 [&](const DailySnapshotTaken& x) {
                   w.text("snapshot_id", x.snapshot_id).text("week_key", x.week_key);
                   w.raw("day_index", std::to_string(x.day_index));
                 },
                 [&](const KpiSnapshotCaptured& x) {
                   w.text("kpi_id", x.kpi_id).text("week_ending", x.week_ending);
                   w.raw("weekly_new_po_dollars", format_json_number(x.weekly_new_po_dollars));
                   w.raw("total_backlog", format_json_number(x.total_backlog));
                   w.raw("overdue_lines", std::to_string(x.overdue_lines));
                   w.raw("open_lines", std::to_string(x.open_lines));
                 },
                 [&](const SchemasMigrated& x) {
                   w.raw("from_version", std::to_string(x.from_version));
                   w.raw("to_version", std::to_string(x.to_version));
                 },
                 [&](const BackupCreated& x) {
                   w.text("backup_path", x.backup_path).raw("event_count", std::to_string(x.event_count));
                 },
                 [&](const BackupRestored& x) {
                   w.text("backup_path", x.backup_path).raw("event_count", std::to_string(x.event_count));
                 },
                 [&](const IntegrityCheckCompleted& x) {
                   w.raw("passed", x.passed ? "true" : "false").text("details", x.details);
                 },
             },
             e);
  return w.done();
}

DomainEvent deserialize_domain_event(const std::string& text, const std::string& what) {
  // Bounded first: the parser below builds a value of any depth, which copying it would overflow the stack on.
  check_stored_json_depth(text, what);
  // Top-level members seen so far: a member given twice is refused, as the stored form never repeats one.
  std::set<std::string> seen;
  // Depth 1 is the level of the outermost object's own keys, so repeats inside nested values are
  // not looked at. The check has to run during parsing, because the finished object holds each key
  // only once.
  Json::parser_callback_t cb = [&](int depth, Json::parse_event_t ev, Json& parsed) {
    if (ev == Json::parse_event_t::key && depth == 1) {
      std::string key = parsed.get<std::string>();
      // This Error leaves the parser and passes the handler below, which takes only the library's
      // parse errors.
      if (!seen.insert(key).second) throw Error(fmt::format("duplicate field `{}`", key));
    }
    // Keeps every element; returning false would make the parser discard it.
    return true;
  };
  size_t value_end = first_value_end(text);
  size_t rest = text.find_first_not_of(" \t\r\n", value_end);
  if (value_end < text.size() && rest != std::string::npos)
    throw Error("trailing characters" + position(text, rest + 1));
  Json obj;
  try {
    obj = Json::parse(text, cb);
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    // Tells early end from bad syntax by the wording of the library's message; if that wording
    // changed, a text cut short would be reported as "expected value".
    std::string reason =
        what.find("unexpected end of input") != std::string::npos ? "EOF while parsing a value" : "expected value";
    throw Error(reason + position(text, e.byte));
  }
  // The errors below point to the last character that is not blank, since the fault lies in the
  // value as a whole and not at one byte.
  size_t end = text.find_last_not_of(" \t\r\n");
  size_t end_pos = end == std::string::npos ? text.size() : end + 1;
  if (!obj.is_object()) throw Error(invalid_type(obj, "internally tagged enum DomainEvent" + position(text, end_pos)));
  auto type_it = obj.find("type");
  if (type_it == obj.end()) throw Error(missing_field("type"));
  if (!type_it->is_string()) throw Error(invalid_type(*type_it, "variant identifier"));
  std::string type = type_it->get<std::string>();
  // The index of the matching name is also the index read_variant expects. Names match exactly,
  // including case.
  for (size_t i = 0; i < kVariantNames.size(); ++i)
    if (type == kVariantNames[i]) return read_variant(i, FieldReader(obj));
  std::string all;
  // Lists each known name in backquotes, with a comma before all but the first.
  for (size_t i = 0; i < kVariantNames.size(); ++i) all += (i ? ", `" : "`") + std::string(kVariantNames[i]) + "`";
  throw Error(fmt::format("unknown variant `{}`, expected one of {}{}", type, all, position(text, end_pos)));
}

// ---------------------------------------------------------------- errors

std::string display_domain_error(DomainError::Kind kind, const std::string& a, const std::string& b) {
  using K = DomainError::Kind;
  // Only the station transition uses `b`. The return after the switch serves values outside the
  // named kinds.
  switch (kind) {
    case K::PurchaseOrderNotFound:
      return fmt::format("Purchase order '{}' not found", a);
    case K::OrderLineNotFound:
      return fmt::format("Order line '{}' not found", a);
    case K::InvalidStationTransition:
      return fmt::format("Invalid station transition: '{}' -> '{}'", a, b);
    case K::StationNotFound:
      return fmt::format("Station '{}' does not exist in workflow config", a);
    case K::PurchaseOrderAlreadyClosed:
      return fmt::format("Purchase order '{}' is already closed", a);
    case K::OrderLineAlreadyCompleted:
      return fmt::format("Order line '{}' is already completed", a);
    case K::DuplicatePoNumber:
      return fmt::format("Duplicate PO number: '{}'", a);
    case K::Validation:
      return fmt::format("Validation error: {}", a);
    case K::ConcurrencyConflict:
      return fmt::format("Concurrency conflict: {}", a);
  }
  return a;
}

// The message is built once for the base class, while `kind` stays available to code that must
// tell the violations apart without reading text.
DomainError::DomainError(Kind k, const std::string& a, const std::string& b)
    : Error(display_domain_error(k, a, b)), kind(k) {}

}  // namespace plixa
