// A shared BOM structure for the benchmarks: ten levels of assemblies over a thousand parts, sub-assemblies
// shared between many parents. Each assembly links `fan` assemblies of the level below, so the paths through
// the structure grow as fan^9 while its distinct BOMs and lines stay at most 900 and 900 × (fan + 2).
// Sub-assemblies have no stock of their own.
#pragma once
#include <SQLiteCpp/Transaction.h>
#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/startup.h"
#include "core/inventory/bom_substitutes.h"
#include "core/inventory/boms.h"
#include "core/util/ids.h"

namespace plixa::bench_structure {

namespace fs = std::filesystem;

constexpr int kLevels = 10;         // levels of assemblies, each with its BOM
constexpr int kPerLevel = 90;       // assemblies per level
constexpr int kRawMaterials = 100;  // 10 × 90 + 100 = 1000 parts
constexpr int kRawPerBom = 2;

struct Structure {
  fs::path dir;
  std::shared_ptr<AppState> state;
  std::string root_bom;
  std::vector<std::string> top_boms;  // the BOMs of the top level's assemblies, root_bom first
  double distinct_lines = 0;          // lines of the BOMs reachable from the root, each counted once
  double paths = 0;                   // lines of the flat explosion

  ~Structure() {
    if (state) shutdown_app(*state);
    state.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

inline std::string insert_part(SQLite::Database& db, const std::string& number, double avg_cost, double qoh) {
  std::string id = new_uuid_v4();
  SQLite::Statement st(db, "INSERT INTO parts (id, part_number, avg_cost, qoh) VALUES (?1, ?2, ?3, ?4)");
  st.bind(1, id);
  st.bind(2, number);
  st.bind(3, avg_cost);
  st.bind(4, qoh);
  st.exec();
  return id;
}

inline std::unique_ptr<Structure> build(int fan) {
  auto s = std::make_unique<Structure>();
  s->dir = fs::temp_directory_path() / ("plixa-bench-bom-" + random_hex(6));
  fs::create_directories(s->dir);
  s->state = setup_app(s->dir, StartupOptions{false});
  SQLite::Database& db = *s->state->db->value.conn;
  SQLite::Transaction tx(db);

  std::mt19937 rng(1234);
  std::vector<std::string> raw;
  for (int i = 0; i < kRawMaterials; ++i)
    raw.push_back(insert_part(db, "RAW-" + std::to_string(i), 0.5 + i % 7, i % 13));
  std::vector<std::vector<std::string>> parts(kLevels), boms(kLevels);
  for (int l = 0; l < kLevels; ++l)
    for (int j = 0; j < kPerLevel; ++j) parts[l].push_back(insert_part(db, fmt::format("ASM-{}-{}", l, j), 0.0, 0.0));

  // Bottom up, so every linked BOM exists; rows[l][j] counts the flat lines below assembly j of level l.
  std::vector<std::vector<double>> rows(kLevels, std::vector<double>(kPerLevel, 0.0));
  std::vector<std::vector<std::vector<int>>> links(kLevels, std::vector<std::vector<int>>(kPerLevel));
  std::uniform_int_distribution<int> pick_asm(0, kPerLevel - 1), pick_raw(0, kRawMaterials - 1);
  for (int l = kLevels - 1; l >= 0; --l) {
    boms[l].resize(kPerLevel);
    for (int j = 0; j < kPerLevel; ++j) {
      CreateBom in{parts[l][j], 1.0 + (j % 3), std::nullopt, {}};
      std::vector<int> children;
      if (l + 1 < kLevels)
        for (int k = 0; k < fan; ++k) {
          children.push_back(pick_asm(rng));
          in.lines.push_back({parts[l + 1][children.back()], 1.0 + k});
        }
      for (int k = 0; k < kRawPerBom; ++k) in.lines.push_back({raw[pick_raw(rng)], 0.25 * (k + 1)});
      boms[l][j] = create_bom(db, in).id;
      double count = static_cast<double>(in.lines.size());
      if (!children.empty()) {
        SQLite::Statement st(db, "SELECT id FROM bom_lines WHERE bom_id = ?1 ORDER BY rowid LIMIT ?2");
        st.bind(1, boms[l][j]);
        st.bind(2, fan);
        for (size_t k = 0; st.executeStep(); ++k) {
          link_sub_bom(db, st.getColumn(0).getString(), boms[l + 1][children[k]]);
          count += rows[l + 1][children[k]];
        }
      }
      rows[l][j] = count;
      links[l][j] = children;
    }
  }
  tx.commit();
  s->root_bom = boms[0][0];
  s->top_boms = boms[0];
  s->paths = rows[0][0];
  std::vector<std::vector<bool>> reached(kLevels, std::vector<bool>(kPerLevel, false));
  reached[0][0] = true;
  for (int l = 0; l < kLevels; ++l)
    for (int j = 0; j < kPerLevel; ++j) {
      if (!reached[l][j]) continue;
      s->distinct_lines += fan * (l + 1 < kLevels) + kRawPerBom;
      for (int child : links[l][j]) reached[l + 1][child] = true;
    }
  return s;
}

// Built once per fan for the whole benchmark run.
inline Structure& structure(int fan) {
  static std::map<int, std::unique_ptr<Structure>> built;
  auto& s = built[fan];
  if (!s) s = build(fan);
  return *s;
}

}  // namespace plixa::bench_structure
