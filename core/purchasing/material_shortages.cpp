#include "core/purchasing/material_shortages.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "core/inventory/bom_explosion.h"
#include "core/platform/row_reading.h"
#include "core/production/wo_remaining.h"
#include "core/util/error.h"
#include "core/util/money.h"

namespace plixa {

namespace {

struct Line {
  std::string part_id;
  double qty = 0.0;
  std::optional<std::string> sub_bom_id;
  int sub = -1;  // node of the linked BOM
};

struct Node {
  std::string id;
  double yield = 1.0;
  std::vector<Line> lines;  // by line id
  bool done = false;        // every BOM below it has been read
  double build = 0.0;       // batches' worth of output still needed, summed over its parents
  bool walked = false;      // some parent needed more of it than the stock covered
};

// Every BOM reachable from the work order's, each read once however many lines link it, in an order where
// each BOM comes before every BOM it links.
class BomGraph {
 public:
  explicit BomGraph(SQLite::Database& db)
      : yield_(db, "SELECT qty_produced FROM boms WHERE id = ?1"),
        lines_(db, "SELECT component_part_id, qty, sub_bom_id FROM bom_lines WHERE bom_id = ?1 ORDER BY id ASC") {}

  void load(const std::string& root) {
    add(root);
    // Depth first without recursion: a frame is a node and the next of its lines to follow.
    std::vector<std::pair<int, size_t>> stack{{0, 0}};
    while (!stack.empty()) {
      auto& [node, next] = stack.back();
      if (next == nodes[node].lines.size()) {
        nodes[node].done = true;
        postorder_.push_back(node);
        stack.pop_back();
        continue;
      }
      const int parent = node;
      const size_t at = next++;
      const std::optional<std::string> sub = nodes[parent].lines[at].sub_bom_id;
      if (!sub) continue;
      auto it = index_.find(*sub);
      if (it != index_.end()) {
        if (!nodes[it->second].done) throw Error(fmt::format("Circular BOM reference detected: {}", *sub));
        nodes[parent].lines[at].sub = it->second;
        continue;
      }
      const int child = add(*sub);
      nodes[parent].lines[at].sub = child;
      stack.emplace_back(child, 0);
    }
  }

  // Parents before children.
  std::vector<int> top_down() const { return {postorder_.rbegin(), postorder_.rend()}; }

  std::vector<Node> nodes;

 private:
  int add(const std::string& id) {
    Node n;
    n.id = id;
    yield_.reset();
    yield_.bind(1, id);
    if (!yield_.executeStep()) throw Error(kNoRows);
    n.yield = required_number(yield_, 0);
    yield_.reset();

    lines_.reset();
    lines_.bind(1, id);
    while (lines_.executeStep()) {
      if (++line_count_ > kMaxShortageLines)
        throw Error(
            fmt::format("BOM structure is too large to analyse: more than {} distinct lines", kMaxShortageLines));
      n.lines.push_back(Line{required_text(lines_, 0), required_number(lines_, 1), optional_text(lines_, 2)});
    }
    lines_.reset();

    const int at = static_cast<int>(nodes.size());
    nodes.push_back(std::move(n));
    index_.emplace(id, at);
    return at;
  }

  SQLite::Statement yield_;
  SQLite::Statement lines_;
  std::unordered_map<std::string, int> index_;
  std::vector<int> postorder_;
  size_t line_count_ = 0;
};

bool valid_build(double qty, double yield) {
  return std::isfinite(qty) && qty >= 0.0 && std::isfinite(yield) && yield > 0.0;
}

// Parts in the order they were first met, with their summed quantities.
struct PartTable {
  std::vector<std::pair<std::string, double>> rows;
  std::unordered_map<std::string, size_t> index;

  double* find(const std::string& part) {
    auto it = index.find(part);
    return it == index.end() ? nullptr : &rows[it->second].second;
  }
  double& at(const std::string& part, double initial) {
    auto [it, fresh] = index.emplace(part, rows.size());
    if (fresh) rows.emplace_back(part, initial);
    return rows[it->second].second;
  }
};

}  // namespace

std::vector<MaterialShortage> compute_material_shortages(SQLite::Database& db, const std::string& wo_id) {
  const WorkOrderRemaining wo = remaining_to_produce(db, wo_id, ReportsCount::Always);
  check_bom_structure(db, wo.bom_id);

  BomGraph graph(db);
  graph.load(wo.bom_id);

  // Each BOM is walked once, after all its parents, for everything they still need of its output once the
  // sub-assembly's stock is used up. Stock is drawn once, whichever parent reaches it first.
  PartTable required, available;
  SQLite::Statement stock(db, "SELECT qoh FROM parts WHERE id = ?1");
  graph.nodes[0].build = wo.qty;
  graph.nodes[0].walked = true;
  for (int index : graph.top_down()) {
    Node& n = graph.nodes[index];
    if (!n.walked) continue;
    if (!valid_build(n.build, n.yield)) throw Error("Invalid BOM quantity or yield");
    for (const Line& line : n.lines) {
      const double need = (line.qty * n.build) / n.yield;
      if (!std::isfinite(need) || need < 0.0) throw Error("Invalid BOM component quantity");
      if (line.sub < 0) {
        required.at(line.part_id, 0.0) += need;
        continue;
      }
      double* left = available.find(line.part_id);
      if (!left) {
        stock.reset();
        stock.bind(1, line.part_id);
        if (!stock.executeStep()) throw Error(kNoRows);
        left = &available.at(line.part_id, std::max(0.0, required_number(stock, 0)));
      }
      const double covered = std::min(need, *left);
      *left -= covered;
      if (need > covered) {
        Node& sub = graph.nodes[line.sub];
        sub.build += need - covered;
        sub.walked = true;
      }
    }
  }

  SQLite::Statement part(db,
                         "SELECT p.part_number, p.qoh, p.preferred_vendor_id, v.name FROM parts p "
                         "LEFT JOIN vendors v ON v.id = p.preferred_vendor_id WHERE p.id = ?1");
  std::vector<MaterialShortage> out;
  for (const auto& [part_id, qty] : required.rows) {
    part.reset();
    part.bind(1, part_id);
    if (!part.executeStep()) throw Error(kNoRows);
    MaterialShortage row;
    row.part_id = part_id;
    row.part_number = required_text(part, 0);
    const double* left = available.find(part_id);
    row.qoh = left ? *left : required_number(part, 1);
    row.required_qty = qty;
    if (qty_at_least(row.qoh, qty)) continue;
    row.shortage = qty - row.qoh;
    row.preferred_vendor_id = optional_text(part, 2);
    row.preferred_vendor_name = optional_text(part, 3);
    out.push_back(std::move(row));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const MaterialShortage& a, const MaterialShortage& b) { return a.part_number < b.part_number; });
  return out;
}

}  // namespace plixa
