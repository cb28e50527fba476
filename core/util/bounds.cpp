#include "core/util/bounds.h"

#include <fmt/format.h>

#include <cmath>

#include "core/util/error.h"
#include "core/util/input_checks.h"
#include "core/util/money.h"

namespace plixa {

namespace {
thread_local BoundsWatch* t_watch = nullptr;

bool in_bounds(double value) { return std::fabs(value) < kAmountLimit; }  // false for NaN

// The longest text a key may hold. Notes have the longer limit of notes; the whole documents a command takes
// (a CSV file, a chain's steps, graph or source, the page's chain list) are bounded by the readers that parse
// them.
std::optional<size_t> text_limit(std::string_view key) {
  if (key == "requestKey") return kMaxRequestKeyChars;
  if (key == "notes" || key == "note_text") return kMaxNoteChars;
  for (std::string_view document : {"csvData", "chainsJson", "steps_json", "graph_json", "chain_source"})
    if (key == document) return std::nullopt;
  return kMaxTextChars;
}
}  // namespace

std::string field_label(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '_') {
      out += ' ';
    } else if (c >= 'A' && c <= 'Z') {
      if (!out.empty()) out += ' ';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

bool is_date_key(std::string_view key) {
  // The planned start and end of production are dates too, though their names do not say so.
  return key == "date" || key.ends_with("_date") || key.ends_with("Date") || key == "scheduled_start" ||
         key == "scheduled_end" || key == "scheduledStart" || key == "scheduledEnd";
}

std::optional<std::string> number_out_of_bounds(std::string_view key, double value) {
  if (in_bounds(value)) return std::nullopt;
  const std::string limit = format_number(kAmountLimit);
  return fmt::format("{} must be greater than -{} and less than {}", field_label(key), limit, limit);
}

std::optional<std::string> text_out_of_bounds(std::string_view key, std::string_view value, bool dates) {
  try {
    if (dates && is_date_key(key)) {
      check_date(field_label(key), value);
    } else {
      if (auto limit = text_limit(key)) check_length(field_label(key), value, *limit);
    }
  } catch (const Error& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

double check_sum(std::string_view refusal, double value) {
  if (!in_bounds(value)) throw Error(std::string(refusal));
  return value;
}

BoundsWatch::BoundsWatch(bool dates) : dates_(dates), outer_(t_watch) { t_watch = this; }
BoundsWatch::~BoundsWatch() { t_watch = outer_; }

BoundsWatch* bounds_watch() { return t_watch; }

void note_out_of_bounds(std::string refusal) {
  if (!t_watch) return;
  if (t_watch->holding_database) throw Error(std::move(refusal));
  if (!t_watch->refusal_) t_watch->refusal_ = std::move(refusal);
}

bool refused_for_bounds() { return t_watch && t_watch->refusal().has_value(); }

}  // namespace plixa
