#include "core/inventory/bom_explosion.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "core/inventory/boms.h"
#include "core/platform/bind.h"
#include "core/util/error.h"

namespace plixa {

namespace {

constexpr const char* kSubstituteColumns =
    "SELECT s.id, s.substitute_part_id, p.part_number, p.description, s.conversion_factor, s.priority, p.qoh, "
    "s.bom_line_id FROM bom_line_substitutes s JOIN parts p ON p.id = s.substitute_part_id ";

// A substitute row (columns of kSubstituteColumns), or none when its values cannot be read.
std::optional<BomSubstitute> read_substitute(SQLite::Statement& st) {
  if (!stored_number(st.getColumn(4)) || !st.getColumn(5).isInteger() || !stored_number(st.getColumn(6)))
    return std::nullopt;
  BomSubstitute s;
  s.id = st.getColumn(0).getString();
  s.part_id = st.getColumn(1).getString();
  s.part_number = st.getColumn(2).getString();
  s.description = opt_column(st.getColumn(3));
  s.conversion_factor = st.getColumn(4).getDouble();
  s.priority = st.getColumn(5).getInt64();
  s.qoh = st.getColumn(6).getDouble();
  return s;
}

[[noreturn]] void too_deep() {
  throw Error(fmt::format("BOM structure is too deep: more than {} levels of sub-assemblies", kMaxBomLevels));
}

bool positive_yield(double y) { return std::isfinite(y) && y > 0.0; }

// One distinct line of one distinct BOM.
struct Line {
  std::string id;
  std::string part_id;
  std::string part_number;
  std::optional<std::string> description;
  double qty = 0.0;
  double unit_cost = 0.0;
  std::optional<std::string> sub_bom_id;
  int sub = -1;            // node of the linked BOM
  double sub_yield = 1.0;  // its qty_produced, checked positive
  std::vector<BomSubstitute> substitutes;
  uint32_t shared = 0;  // its entry in BomTree::lines
};

enum class Visit { OnPath, Done };

struct Node {
  std::string id;
  std::string bom_number;
  std::vector<Line> lines;
  Visit state = Visit::OnPath;
  int height = 1;     // levels of lines from this BOM down to its deepest sub-assembly
  uint64_t rows = 0;  // lines of its flat explosion, capped just above the bound
};

// Every BOM reachable from the requested one, each read once however many paths lead to it. A BOM met
// again while it is still being expanded is a cycle; one met again after its expansion finished is shared,
// and the paths through it are only counted.
struct Structure {
  std::vector<Node> nodes;                          // [0] is the requested BOM
  std::vector<std::pair<int, size_t>> first_lines;  // distinct lines in explosion order of their first listing
  std::vector<int> postorder;                       // every BOM after all the BOMs below it
};

// BOM id to its height, for BOMs whose whole structure is known to pass the checks.
using PassedBoms = std::unordered_map<std::string, int>;

class StructureLoader {
 public:
  // With `passed`, a BOM found there is not read again: it stands for its whole structure, which passed.
  StructureLoader(SQLite::Database& db, bool with_substitutes, const PassedBoms* passed = nullptr)
      : db_(db),
        with_substitutes_(with_substitutes),
        passed_(passed),
        header_(db, "SELECT bom_number FROM boms WHERE id = ?1"),
        yield_(db, "SELECT qty_produced FROM boms WHERE id = ?1"),
        lines_(db,
               "SELECT l.id, l.component_part_id, p.part_number, p.description, l.qty, l.unit_cost, l.sub_bom_id "
               "FROM bom_lines l JOIN parts p ON p.id = l.component_part_id "
               "WHERE l.bom_id = ?1 ORDER BY l.created_at ASC, l.rowid ASC") {}

  Structure load(const std::string& bom_id) {
    visit(bom_id, 0);
    return std::move(s_);
  }

 private:
  int visit(const std::string& id, int depth) {
    if (auto it = index_.find(id); it != index_.end()) {
      const Node& seen = s_.nodes[it->second];
      if (seen.state == Visit::OnPath) throw Error(fmt::format("Circular BOM reference detected: {}", id));
      if (depth + seen.height > kMaxBomLevels) too_deep();
      return it->second;
    }
    if (passed_) {
      if (auto it = passed_->find(id); it != passed_->end()) {
        // Below it there is no cycle, missing BOM or bad yield; only the depth it adds can still fail.
        if (depth + it->second > kMaxBomLevels) too_deep();
        Node known;
        known.id = id;
        known.state = Visit::Done;
        known.height = it->second;
        const int self = static_cast<int>(s_.nodes.size());
        s_.nodes.push_back(std::move(known));
        index_.emplace(id, self);
        return self;
      }
    }
    if (depth >= kMaxBomLevels) too_deep();

    Node node;
    node.id = id;
    header_.reset();
    header_.bind(1, id);
    if (!header_.executeStep()) throw Error(fmt::format("BOM not found: {}", id));
    node.bom_number = header_.getColumn(0).getString();
    header_.reset();
    node.lines = read_lines(id);
    if (with_substitutes_) attach_substitutes(id, node.lines);

    const int self = static_cast<int>(s_.nodes.size());
    s_.nodes.push_back(std::move(node));
    index_.emplace(id, self);

    // s_.nodes grows while sub-assemblies are visited: reach this node by index, never by a held reference.
    for (size_t i = 0; i < s_.nodes[self].lines.size(); ++i) {
      s_.first_lines.emplace_back(self, i);
      std::optional<std::string> sub_id = s_.nodes[self].lines[i].sub_bom_id;
      if (!sub_id) continue;
      double y = yield_of(*sub_id);
      int child = visit(*sub_id, depth + 1);
      Line& line = s_.nodes[self].lines[i];
      line.sub = child;
      line.sub_yield = y;
    }

    Node& done = s_.nodes[self];
    done.state = Visit::Done;
    uint64_t rows = 0;
    for (const Line& line : done.lines) {
      rows += 1;
      if (line.sub >= 0) {
        const Node& child = s_.nodes[line.sub];
        done.height = std::max(done.height, child.height + 1);
        rows += child.rows;
      }
      rows = std::min<uint64_t>(rows, kMaxExplodedLines + 1);
    }
    done.rows = rows;
    s_.postorder.push_back(self);
    return self;
  }

  std::vector<Line> read_lines(const std::string& bom_id) {
    std::vector<Line> out;
    lines_.reset();
    lines_.bind(1, bom_id);
    while (lines_.executeStep()) {
      const SQLite::Column sub = lines_.getColumn(6);
      if (!stored_number(lines_.getColumn(4)) || !stored_number(lines_.getColumn(5)) || !(sub.isNull() || sub.isText()))
        continue;
      Line l;
      l.id = lines_.getColumn(0).getString();
      l.part_id = lines_.getColumn(1).getString();
      l.part_number = lines_.getColumn(2).getString();
      l.description = opt_column(lines_.getColumn(3));
      l.qty = lines_.getColumn(4).getDouble();
      l.unit_cost = lines_.getColumn(5).getDouble();
      l.sub_bom_id = opt_column(sub);
      out.push_back(std::move(l));
    }
    lines_.reset();
    return out;
  }

  // The substitutes of all of one BOM's lines in one query, each line's in priority order.
  void attach_substitutes(const std::string& bom_id, std::vector<Line>& lines) {
    if (lines.empty()) return;
    if (!substitutes_)
      substitutes_.emplace(db_, std::string(kSubstituteColumns) +
                                    "JOIN bom_lines l ON l.id = s.bom_line_id WHERE l.bom_id = ?1 "
                                    "ORDER BY s.priority ASC, s.rowid ASC");
    std::unordered_map<std::string, size_t> by_line;
    for (size_t i = 0; i < lines.size(); ++i) by_line.emplace(lines[i].id, i);
    SQLite::Statement& st = *substitutes_;
    st.reset();
    st.bind(1, bom_id);
    while (st.executeStep()) {
      auto it = by_line.find(st.getColumn(7).getString());
      if (it == by_line.end()) continue;
      if (auto sub = read_substitute(st)) lines[it->second].substitutes.push_back(std::move(*sub));
    }
    st.reset();
  }

  double yield_of(const std::string& bom_id) {
    auto it = yields_.find(bom_id);
    if (it == yields_.end()) {
      yield_.reset();
      yield_.bind(1, bom_id);
      if (!yield_.executeStep()) throw Error(kNoRows);
      double y = yield_.getColumn(0).getDouble();
      yield_.reset();
      it = yields_.emplace(bom_id, y).first;
    }
    if (!positive_yield(it->second)) throw Error("BOM yield must be positive");
    return it->second;
  }

  SQLite::Database& db_;
  bool with_substitutes_;
  const PassedBoms* passed_;
  SQLite::Statement header_;
  SQLite::Statement yield_;
  SQLite::Statement lines_;
  std::optional<SQLite::Statement> substitutes_;
  std::unordered_map<std::string, int> index_;
  std::unordered_map<std::string, double> yields_;
  Structure s_;
};

// The BOMs that passed the structure check on one connection, kept while the database is as it was then: no
// row written on this connection (its count of changes), no commit by another (data_version) and no change of
// the schema (which a copy of a whole database over this one, a restore, also moves on). The record lives as long as
// its connection: SQLite drops it, through a function registered only to hold it, when the connection closes, so a
// later connection at the same address starts afresh.
struct KeptChecks {
  sqlite3* handle = nullptr;
  sqlite3_int64 changes = -1;
  int64_t data_version = -1;
  int64_t schema_version = -1;
  PassedBoms passed;
};

std::mutex g_kept_mutex;
std::unordered_map<sqlite3*, KeptChecks*> g_kept;

void drop_kept_checks(void* p) {
  auto* kept = static_cast<KeptChecks*>(p);
  {
    std::lock_guard lock(g_kept_mutex);
    auto it = g_kept.find(kept->handle);
    if (it != g_kept.end() && it->second == kept) g_kept.erase(it);
  }
  delete kept;
}

void never_called(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }

// The connection's record, made on first use; nullptr when SQLite cannot hold it (every check then reads).
KeptChecks* kept_checks(SQLite::Database& db) {
  sqlite3* handle = db.getHandle();
  {
    std::lock_guard lock(g_kept_mutex);
    if (auto it = g_kept.find(handle); it != g_kept.end()) return it->second;
  }
  auto* kept = new KeptChecks;
  kept->handle = handle;
  {
    std::lock_guard lock(g_kept_mutex);
    g_kept.emplace(handle, kept);
  }
  // On failure SQLite calls the destructor itself, which takes the record out again.
  if (sqlite3_create_function_v2(handle, "plixa_kept_bom_checks", 0, SQLITE_UTF8, kept, never_called, nullptr, nullptr,
                                 drop_kept_checks) != SQLITE_OK)
    return nullptr;
  return kept;
}

// Empties the record when the database is no longer as it was when its BOMs passed.
void forget_if_changed(SQLite::Database& db, KeptChecks& kept) {
  const sqlite3_int64 changes = sqlite3_total_changes64(db.getHandle());
  const int64_t data_version = db.execAndGet("PRAGMA data_version").getInt64();
  const int64_t schema_version = db.execAndGet("PRAGMA schema_version").getInt64();
  if (changes == kept.changes && data_version == kept.data_version && schema_version == kept.schema_version) return;
  kept.passed.clear();
  kept.changes = changes;
  kept.data_version = data_version;
  kept.schema_version = schema_version;
}

void emit(const Structure& s, int node, int32_t level, double multiplier, std::vector<BomTreeRow>& out) {
  for (const Line& line : s.nodes[node].lines) {
    const double extended = multiplier * line.qty;
    out.push_back(BomTreeRow{level, line.shared, extended, extended * line.unit_cost});
    if (line.sub >= 0) emit(s, line.sub, level + 1, extended / line.sub_yield, out);
  }
}

}  // namespace

std::vector<BomSubstitute> list_line_substitutes(SQLite::Database& db, const std::string& bom_line_id) {
  SQLite::Statement st(
      db, std::string(kSubstituteColumns) + "WHERE s.bom_line_id = ?1 ORDER BY s.priority ASC, s.rowid ASC");
  st.bind(1, bom_line_id);
  std::vector<BomSubstitute> out;
  while (st.executeStep())
    if (auto sub = read_substitute(st)) out.push_back(std::move(*sub));
  return out;
}

BomTree explode_bom_lines(SQLite::Database& db, const std::string& bom_id) {
  Structure s = StructureLoader(db, true).load(bom_id);
  if (s.nodes[0].rows > kMaxExplodedLines)
    throw Error(fmt::format("BOM explosion is too large: more than {} lines", kMaxExplodedLines));
  BomTree tree;
  tree.lines.reserve(s.first_lines.size());
  for (const auto& [node, index] : s.first_lines) {
    Node& n = s.nodes[node];
    Line& line = n.lines[index];
    line.shared = static_cast<uint32_t>(tree.lines.size());
    tree.lines.push_back(BomTreeLine{n.id, n.bom_number, std::move(line.part_id), std::move(line.part_number),
                                     std::move(line.description), line.qty, line.unit_cost, line.sub_bom_id.has_value(),
                                     std::move(line.substitutes)});
  }
  tree.rows.reserve(static_cast<size_t>(s.nodes[0].rows));
  emit(s, 0, 0, 1.0, tree.rows);
  return tree;
}

void check_bom_structure(SQLite::Database& db, const std::string& bom_id) {
  // Inside a write transaction the rows read may yet be rolled back, which no count of changes shows: such a
  // check neither uses nor adds to what is kept.
  KeptChecks* kept = sqlite3_txn_state(db.getHandle(), nullptr) == SQLITE_TXN_WRITE ? nullptr : kept_checks(db);
  if (!kept) {
    StructureLoader(db, false).load(bom_id);
    return;
  }
  forget_if_changed(db, *kept);
  // Every BOM of a structure that passed passes as the head of its own: keep them all.
  Structure s = StructureLoader(db, false, &kept->passed).load(bom_id);
  for (const Node& n : s.nodes) kept->passed.emplace(n.id, n.height);
}

std::vector<MaterialRequirement> explode_bom(SQLite::Database& db, const std::string& bom_id, double build_qty) {
  if (!std::isfinite(build_qty) || build_qty < 0.0) throw Error("Build quantity must be finite and nonnegative");
  double yield = 0.0;
  {
    SQLite::Statement st(db, "SELECT qty_produced FROM boms WHERE id = ?1");
    st.bind(1, bom_id);
    if (!st.executeStep()) throw Error(kNoRows);
    yield = st.getColumn(0).getDouble();
  }
  if (!positive_yield(yield)) throw Error("BOM yield must be positive");

  Structure s = StructureLoader(db, false).load(bom_id);

  // Batches of each BOM needed for one batch of the requested one, summed over every path that reaches
  // it: parents before children, so each BOM's total is complete before it is passed down.
  std::vector<double> batches(s.nodes.size(), 0.0);
  batches[0] = 1.0;
  for (auto it = s.postorder.rbegin(); it != s.postorder.rend(); ++it) {
    const Node& n = s.nodes[*it];
    for (const Line& line : n.lines)
      if (line.sub >= 0) batches[line.sub] += (batches[*it] * line.qty) / line.sub_yield;
  }

  std::vector<MaterialRequirement> rows;
  std::unordered_map<std::string, size_t> by_part;
  for (const auto& [node, index] : s.first_lines) {
    const Line& line = s.nodes[node].lines[index];
    if (line.sub_bom_id) continue;  // a sub-assembly counts through its own BOM's lines
    const double requirement = (batches[node] * line.qty) * build_qty / yield;
    auto [it, fresh] = by_part.emplace(line.part_id, rows.size());
    if (fresh) {
      MaterialRequirement r;
      r.part_id = line.part_id;
      r.part_number = line.part_number;
      r.description = line.description;
      r.unit_cost = line.unit_cost;
      rows.push_back(std::move(r));
    }
    MaterialRequirement& r = rows[it->second];
    r.total_qty += requirement;
    r.total_cost += requirement * line.unit_cost;
  }

  SQLite::Statement qoh(db, "SELECT qoh FROM parts WHERE id = ?1");
  for (MaterialRequirement& r : rows) {
    r.qoh = 0.0;
    try {
      qoh.reset();
      qoh.bind(1, r.part_id);
      if (qoh.executeStep() && stored_number(qoh.getColumn(0))) r.qoh = qoh.getColumn(0).getDouble();
    } catch (const SQLite::Exception&) {
      r.qoh = 0.0;
    }
    r.shortage = r.qoh < r.total_qty ? r.total_qty - r.qoh : 0.0;
  }
  std::stable_sort(rows.begin(), rows.end(), [](const MaterialRequirement& a, const MaterialRequirement& b) {
    return a.part_number < b.part_number;
  });
  return rows;
}

}  // namespace plixa
