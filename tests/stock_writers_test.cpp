// One door into stock: outside core/inventory/, no file of the back end appends a stock movement or writes a
// part's quantity on hand or average cost; those go through the movement engine (core/inventory/
// stock_movements.h) and the stock valuation (core/inventory/stock_value.h). Creating a part with its opening
// stock is not a change of stock. Tests and their fixtures set up stock as they need and are not held to this.
//
// SQL sits in string literals, often split over several lines: the check reads every run of adjacent literals
// (plain or raw) as one statement.
#include <regex>
#include <string>
#include <vector>

#include "tests/support/source_tree.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

const fs::path kSourceRoot = fs::path(source_dir());

// The SQL texts of a C++ source: each run of string literals with only blanks between them, joined.
std::vector<std::string> statements_in(const std::string& source) {
  std::vector<std::string> out;
  std::string current;
  size_t after_last = std::string::npos;  // where the previous literal ended
  size_t i = 0;
  while (i < source.size()) {
    const char c = source[i];
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {  // a line comment
      i = source.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {  // a block comment
      const size_t end = source.find("*/", i + 2);
      i = end == std::string::npos ? source.size() : end + 2;
      continue;
    }
    if (c == '\'') {  // a character literal, so '"' opens nothing
      const size_t end = source.find('\'', i + (i + 1 < source.size() && source[i + 1] == '\\' ? 3 : 2));
      i = end == std::string::npos ? source.size() : end + 1;
      continue;
    }
    if (c != '"') {
      ++i;
      continue;
    }
    std::string text;
    size_t end = 0;
    const bool raw = i > 0 && source[i - 1] == 'R';
    if (raw) {  // R"delim( ... )delim"
      const size_t open = source.find('(', i);
      const std::string close = ")" + source.substr(i + 1, open - i - 1) + "\"";
      const size_t stop = source.find(close, open);
      text = source.substr(open + 1, stop - open - 1);
      end = stop + close.size();
    } else {
      size_t j = i + 1;
      while (j < source.size() && source[j] != '"') j += source[j] == '\\' ? 2 : 1;
      text = source.substr(i + 1, j - i - 1);
      end = j + 1;
    }
    const bool joins =
        after_last != std::string::npos && source.find_first_not_of(" \t\r\n", after_last) == (raw ? i - 1 : i);
    if (!joins && !current.empty()) {
      out.push_back(current);
      current.clear();
    }
    current += text;
    after_last = end;
    i = end;
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// What in `sql` writes stock, or "" when nothing does.
std::string stock_write_in(const std::string& sql) {
  const auto icase = std::regex::icase;
  static const std::regex movement(R"(\bINSERT\s+(OR\s+\w+\s+)?INTO\s+inventory_adjustments\b)", icase);
  static const std::regex update(R"(\bUPDATE\s+(OR\s+\w+\s+)?parts\s+SET\b)", icase);
  static const std::regex stock_column(R"(\b(qoh|avg_cost)\s*=[^=])", icase);
  static const std::regex where(R"(\bWHERE\b)", icase);
  if (std::regex_search(sql, movement)) return "appends a stock movement";
  std::smatch m;
  std::string rest = sql;
  while (std::regex_search(rest, m, update)) {
    std::string set = m.suffix().str();
    std::smatch w;
    if (std::regex_search(set, w, where)) set = set.substr(0, w.position(0));
    std::smatch col;
    if (std::regex_search(set, col, stock_column)) return "writes parts." + col[1].str();
    rest = m.suffix().str();
  }
  return "";
}

// Each back-end file outside core/inventory/ that writes stock, with what it writes.
std::vector<std::string> stock_writers_outside_inventory() {
  std::vector<std::string> out;
  for (const char* top : {"core", "app"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") ||
          is_test_or_fixture(entry.path().filename().string()))
        continue;
      const std::string file = fs::relative(entry.path(), kSourceRoot).generic_string();
      if (file.rfind("core/inventory/", 0) == 0) continue;
      for (const std::string& sql : statements_in(read_text(entry.path()))) {
        const std::string what = stock_write_in(sql);
        if (!what.empty()) out.push_back(file + " " + what + ": " + sql);
      }
    }
  }
  return out;
}

TEST(StockWriters, TheCheckReadsSqlAsTheSourceWritesIt) {
  struct Case {
    const char* source;
    const char* found;
  };
  const Case cases[] = {
      {R"cpp(st(db, "UPDATE parts SET qoh = ?1 WHERE id = ?2");)cpp", "writes parts.qoh"},
      {R"cpp(st(db,
                "update parts set description = ?2, "
                "avg_cost=?3 WHERE id = ?1");)cpp",
       "writes parts.avg_cost"},
      {R"cpp(st(db, "INSERT INTO inventory_adjustments(id) VALUES(?1)");)cpp", "appends a stock movement"},
      {R"cpp(const char* k = R"(INSERT OR IGNORE INTO inventory_adjustments (id) VALUES ('a'))";)cpp",
       "appends a stock movement"},
      // Reading stock, or naming it in a condition, is no write.
      {R"cpp(st(db, "SELECT qoh, avg_cost FROM parts WHERE id = ?1");)cpp", ""},
      {R"cpp(st(db, "UPDATE parts SET is_active = 0 WHERE qoh = 0 AND id = ?1");)cpp", ""},
      {R"cpp(st(db, "UPDATE parts SET reorder_point = ?2 WHERE id = ?1");
             other("qoh = 1");)cpp",
       ""},
      {R"cpp(char q = '"';
             st(db, "INSERT INTO parts (id, qoh) VALUES (?1, ?2)");)cpp",
       ""},
  };
  for (const Case& c : cases) {
    std::string found;
    for (const std::string& sql : statements_in(c.source))
      if (found.empty()) found = stock_write_in(sql);
    EXPECT_EQ(found, c.found) << c.source;
  }
}

TEST(StockWriters, OnlyTheInventoryDomainWritesStock) {
  for (const std::string& writer : stock_writers_outside_inventory())
    ADD_FAILURE() << writer << "\n(move stock through post_inventory_movement or post_valued_movement)";
}

}  // namespace
}  // namespace plixa::test
