/*
 * Reads plixa-erp.toml from a data directory into an AppConfig and supplies built-in settings when
 * there is no such file. Loading passes the file's text to the parser, which reads every table
 * through a TableReader and reports problems through Located, so that a message quotes the
 * offending line. Parsing does not start from the built-in settings, so a file that exists has to
 * give each required value itself. The last two functions stand apart: one looks up station moves
 * in a finished workflow, the other reads the whole numbers of one section and stays silent about
 * a malformed file.
 */
#include "core/platform/config.h"

#include <toml++/toml.h>
#include <fstream>
#include <sstream>

#include "core/platform/log.h"
#include "core/util/error.h"
#include "core/util/json.h"

namespace plixa {

namespace {

// Error text in the form "TOML parse error at line L, column C", the offending line, then the message.
struct Located {
  // A reference, so the text must outlive this object and the readers that use it.
  const std::string& text;

  // Counts lines from 1, as the parser does. A position past the last line gives an empty string,
  // so the message can still be built.
  std::string line_text(int line) const {
    std::istringstream in(text);
    std::string l;
    for (int i = 1; std::getline(in, l); ++i)
      if (i == line) return l;
    return "";
  }

  [[noreturn]] void fail(const toml::source_region& where, const std::string& message) const {
    // A line or column of 0 means that no position is known and becomes 1. This also keeps col - 1
    // below from going negative.
    int line = where.begin.line ? static_cast<int>(where.begin.line) : 1;
    int col = where.begin.column ? static_cast<int>(where.begin.column) : 1;
    std::string num = std::to_string(line);
    std::string pad(num.size(), ' ');
    // The blank gutter is as wide as the line number, so the bars line up. For column 5, four
    // spaces put the caret under the fifth character.
    throw Error(fmt::format("TOML parse error at line {}, column {}\n{} |\n{} | {}\n{} | {}^\n{}\n", line, col, pad,
                            num, line_text(line), pad, std::string(static_cast<size_t>(col - 1), ' '), message));
  }
};

// Words the value that was found for a type error, such as integer `5`. Strings, numbers and
// booleans show their value; the other kinds are just named, and dates and times fall to the
// default.
std::string describe(const toml::node& n) {
  switch (n.type()) {
    case toml::node_type::string:
      return fmt::format("string \"{}\"", n.as_string()->get());
    case toml::node_type::integer:
      return fmt::format("integer `{}`", n.as_integer()->get());
    case toml::node_type::floating_point:
      return fmt::format("floating point `{}`", n.as_floating_point()->get());
    case toml::node_type::boolean:
      return fmt::format("boolean `{}`", n.as_boolean()->get() ? "true" : "false");
    case toml::node_type::table:
      return "map";
    case toml::node_type::array:
      return "sequence";
    default:
      return "date-time";
  }
}

// Reads typed values from one table. An absent key gives an empty result and a wrong type throws
// at the value's own position, so the caller decides separately whether absence is an error.
class TableReader {
 public:
  TableReader(const Located& loc, const toml::table& t, const toml::source_region& where)
      : loc_(loc), t_(t), where_(where) {}

  const toml::node* get(const char* key) {
    const toml::node* n = t_.get(key);
    return n;
  }

  std::optional<std::string> text(const char* key) {
    const toml::node* n = get(key);
    if (!n) return std::nullopt;
    if (!n->is_string()) loc_.fail(n->source(), invalid_type_described(describe(*n), "a string"));
    return n->as_string()->get();
  }

  template <typename T>
  std::optional<T> integer(const char* key, const char* type_name) {
    const toml::node* n = get(key);
    if (!n) return std::nullopt;
    if (!n->is_integer()) loc_.fail(n->source(), invalid_type_described(describe(*n), type_name));
    // TOML integers are signed 64-bit, so the value is read at full width and checked before it is
    // narrowed. The unsigned branch tests for negatives first, because -1 cast to uint64_t would
    // become the largest value and pass as a u64. For a u32, 4294967296 is refused.
    int64_t v = n->as_integer()->get();
    if constexpr (std::is_unsigned_v<T>) {
      if (v < 0 || static_cast<uint64_t>(v) > std::numeric_limits<T>::max())
        loc_.fail(n->source(), invalid_integer(v, type_name));
    } else {
      if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        loc_.fail(n->source(), invalid_integer(v, type_name));
    }
    return static_cast<T>(v);
  }

  const toml::table* table(const char* key, const char* expected) {
    const toml::node* n = get(key);
    if (!n) return nullptr;
    if (!n->is_table()) loc_.fail(n->source(), invalid_type_described(describe(*n), expected));
    return n->as_table();
  }

  const toml::array* array(const char* key) {
    const toml::node* n = get(key);
    if (!n) return nullptr;
    if (!n->is_array()) loc_.fail(n->source(), invalid_type_described(describe(*n), "a sequence"));
    return n->as_array();
  }

  template <typename T>
  T required(std::optional<T> v, const char* key) {
    if (!v) missing(key);
    return *v;
  }
  // A missing key has no position of its own, so the error points at the table that should hold
  // it.
  [[noreturn]] void missing(const char* key) { loc_.fail(where_, missing_field(key)); }

 private:
  const Located& loc_;
  const toml::table& t_;
  toml::source_region where_;
};

}  // namespace

// Fills in just the workflow; the other settings keep the initial values of AppConfig.
AppConfig AppConfig::defaults() {
  AppConfig c;
  c.workflow.stations = {
      {"unreleased", "Unreleased", std::nullopt, 0, "pre-production"},
      {"staging", "Staging", std::nullopt, 1, "pre-production"},
      {"fabrication", "Fabrication", std::nullopt, 2, "production"},
      {"assembly", "Assembly", std::nullopt, 3, "production"},
      {"qc", "Quality Control", std::nullopt, 4, "quality"},
      {"shipping", "Shipping", std::nullopt, 5, "post-production"},
  };
  // Quality control can send work back to fabrication. Shipping has no entry, so no move leads out
  // of it.
  c.workflow.transitions = {
      {"unreleased", {"staging"}}, {"staging", {"fabrication", "assembly"}}, {"fabrication", {"assembly", "qc"}},
      {"assembly", {"qc"}},        {"qc", {"shipping", "fabrication"}},
  };
  return c;
}

AppConfig AppConfig::parse(const std::string& text) {
  Located loc{text};
  toml::table root;
  try {
    root = toml::parse(text);
  } catch (const toml::parse_error& e) {
    // Syntax errors are rethrown in the same layout as the type and missing-field errors.
    loc.fail(e.source(), std::string(e.description()));
  }
  toml::source_region top{};
  top.begin = {1, 1};
  TableReader r(loc, root, top);
  AppConfig c;

  const toml::table* app = r.table("app", "struct AppSettings");
  if (!app) r.missing("app");
  {
    TableReader t(loc, *app, app->source());
    // Both values are read before the required one is enforced, so a data_dir of the wrong type is
    // reported ahead of a missing company_name. data_dir itself may be absent.
    auto name = t.text("company_name");
    c.app.data_dir = t.text("data_dir");
    c.app.company_name = t.required(name, "company_name");
  }

  const toml::table* db = r.table("database", "struct DatabaseSettings");
  if (!db) r.missing("database");
  {
    TableReader t(loc, *db, db->source());
    // All four are read before any is required, so a wrong type in a later key is reported before
    // an earlier key that is missing.
    auto wal = t.integer<int32_t>("wal_autocheckpoint", "i32");
    auto baw = t.integer<uint64_t>("backup_after_writes", "u64");
    auto warn = t.integer<uint64_t>("disk_warn_mb", "u64");
    auto crit = t.integer<uint64_t>("disk_critical_mb", "u64");
    c.database.wal_autocheckpoint = t.required(wal, "wal_autocheckpoint");
    c.database.backup_after_writes = t.required(baw, "backup_after_writes");
    c.database.disk_warn_mb = t.required(warn, "disk_warn_mb");
    c.database.disk_critical_mb = t.required(crit, "disk_critical_mb");
  }

  const toml::table* wf = r.table("workflow", "struct WorkflowConfig");
  if (!wf) r.missing("workflow");
  {
    TableReader t(loc, *wf, wf->source());
    const toml::array* stations = t.array("stations");
    const toml::array* transitions = t.array("transitions");
    if (stations) {
      for (const toml::node& n : *stations) {
        if (!n.is_table()) loc.fail(n.source(), invalid_type_described(describe(n), "struct StationConfig"));
        TableReader s(loc, *n.as_table(), n.source());
        StationConfig st;
        auto id = s.text("id");
        auto label = s.text("label");
        // The code is optional and stays empty when the key is absent, unlike the other station
        // fields.
        st.code = s.integer<int32_t>("code", "i32");
        auto order = s.integer<int32_t>("order", "i32");
        auto category = s.text("category");
        st.id = s.required(id, "id");
        st.label = s.required(label, "label");
        st.order = s.required(order, "order");
        st.category = s.required(category, "category");
        c.workflow.stations.push_back(std::move(st));
      }
    }
    if (transitions) {
      for (const toml::node& n : *transitions) {
        if (!n.is_table()) loc.fail(n.source(), invalid_type_described(describe(n), "struct TransitionConfig"));
        TableReader s(loc, *n.as_table(), n.source());
        TransitionConfig tr;
        auto from = s.text("from");
        const toml::array* to = s.array("to");
        if (to) {
          // The targets are checked one by one, so an error points at the bad element and not at
          // the whole array.
          for (const toml::node& v : *to) {
            if (!v.is_string()) loc.fail(v.source(), invalid_type_described(describe(v), "a string"));
            tr.to.push_back(v.as_string()->get());
          }
        }
        tr.from = s.required(from, "from");
        if (!to) s.missing("to");
        c.workflow.transitions.push_back(std::move(tr));
      }
    }
    // Required only after the entries were read, so a fault inside a present array is reported
    // before the absence of the other one.
    if (!stations) t.missing("stations");
    if (!transitions) t.missing("transitions");
  }

  const toml::table* bk = r.table("backup", "struct BackupSettings");
  if (!bk) r.missing("backup");
  {
    TableReader t(loc, *bk, bk->source());
    auto h = t.integer<uint32_t>("hourly_retention", "u32");
    auto d = t.integer<uint32_t>("daily_retention", "u32");
    auto w = t.integer<uint64_t>("write_interval", "u64");
    c.backup.hourly_retention = t.required(h, "hourly_retention");
    c.backup.daily_retention = t.required(d, "daily_retention");
    c.backup.write_interval = t.required(w, "write_interval");
  }
  return c;
}

AppConfig AppConfig::load(const std::filesystem::path& data_dir) {
  std::filesystem::path path = data_dir / "plixa-erp.toml";
  std::error_code ec;
  // symlink_status does not follow links, so a link to a missing file counts as present and ends
  // in the read error below instead of silently giving the defaults. A lookup that fails gives the
  // defaults.
  auto st = std::filesystem::symlink_status(path, ec);
  if (ec || !std::filesystem::exists(st)) {
    LOG_INFO("[CONFIG] No config file found, using defaults");
    return defaults();
  }
  // Tested on its own because on some platforms a directory can be opened as a stream and fails
  // only when read.
  if (std::filesystem::is_directory(path, ec)) throw Error("Is a directory (os error 21)");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(fmt::format("cannot read {}", path.string()));
  std::stringstream ss;
  ss << in.rdbuf();
  AppConfig c = parse(ss.str());
  LOG_INFO("[CONFIG] Loaded from {}", path.string());
  return c;
}

// A station without an entry allows no move, and neither does one whose target list is empty.
bool transition_allowed(const WorkflowConfig& wf, const std::string& from, const std::string& to) {
  // A later entry for the same station replaces an earlier one.
  const TransitionConfig* entry = nullptr;
  for (const auto& t : wf.transitions)
    if (t.from == from) entry = &t;
  if (!entry) return false;
  for (const auto& target : entry->to)
    if (target == to) return true;
  return false;
}

// Returns every key of the section, with an empty value for one that is not an integer: a = 5 and
// b = "x" give a as 5 and b as nullopt. The caller can thus tell a wrong type from an absent key.
// A missing file, a malformed one and an absent section all give an empty map.
std::map<std::string, std::optional<int64_t>> whole_number_settings(const std::filesystem::path& data_dir,
                                                                    const char* section) {
  std::map<std::string, std::optional<int64_t>> out;
  std::error_code ec;
  const std::filesystem::path file = data_dir / "plixa-erp.toml";
  if (!std::filesystem::is_regular_file(file, ec)) return out;
  toml::table root;
  try {
    root = toml::parse_file(file.string());
  } catch (const toml::parse_error&) {
    return out;
  }
  const toml::table* table = root[section].as_table();
  if (!table) return out;
  for (const auto& [key, node] : *table)
    out[std::string(key.str())] = node.is_integer() ? node.value<int64_t>() : std::nullopt;
  return out;
}

}  // namespace plixa
