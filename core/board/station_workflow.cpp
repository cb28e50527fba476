/*
 * Holds the rules for moving between stations as a lookup from each station to its permitted
 * targets, lists the stored stations, and escapes text for log lines. Both log helpers share one
 * escape routine and differ only in how they treat quotes and backslashes.
 */
#include "core/board/station_workflow.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>

namespace plixa {

TransitionMap build_transition_map(const std::vector<TransitionConfig>& transitions) {
  TransitionMap map;
  for (const TransitionConfig& t : transitions) map[t.from] = t.to;
  return map;
}

bool move_allowed(const TransitionMap& map, const std::string& from, const std::string& to) {
  auto it = map.find(from);
  // A station without an entry permits no move, and staying put counts as a move that must be
  // listed too.
  return it != map.end() && std::find(it->second.begin(), it->second.end(), to) != it->second.end();
}

std::vector<StationItem> list_stations(SQLite::Database& db) {
  SQLite::Statement st(db, "SELECT id, label FROM stations ORDER BY display_order ASC");
  std::vector<StationItem> out;
  while (st.executeStep()) out.push_back({st.getColumn(0).getString(), st.getColumn(1).getString()});
  return out;
}

namespace {
std::string escape(const std::string& text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += quotes ? "\\\"" : "\"";
        break;
      case '\\':
        out += quotes ? "\\\\" : "\\";
        break;
      default:
        if (c < 0x20 || c == 0x7f)
          out += fmt::format("\\u{{{:x}}}", c);
        else
          out.push_back(static_cast<char>(c));
    }
  }
  return out;
}
}  // namespace

std::string escape_log_text(const std::string& text) { return escape(text, false); }

std::string debug_option(const std::optional<std::string>& text) {
  return text ? "Some(\"" + escape(*text, true) + "\")" : "None";
}

}  // namespace plixa
