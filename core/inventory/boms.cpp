/*
 * Creates, changes, deletes and reads BOMs, keeping each header's stored total in step with its
 * lines. Adding or removing lines runs inside a savepoint that also covers the recompute, so lines
 * and total change together or not at all. Lines are priced once, when inserted, and the readers
 * return those stored amounts instead of pricing again. Numeric columns are type-checked before
 * list rows are built.
 */
#include "core/inventory/boms.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>

#include "core/platform/bind.h"
#include "core/platform/numbers.h"
#include "core/platform/row_reading.h"
#include "core/platform/savepoint.h"
#include "core/util/bounds.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/input_checks.h"

namespace plixa {

namespace {

constexpr int kBomListLimit = 500;

// The comparison already fails for NaN; isfinite is there to turn away positive infinity.
bool positive_finite(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

// SQLite keeps a type per value, so NULL, text and blobs are told apart from numbers here.
bool stored_number(const SQLite::Column& c) { return c.isInteger() || c.isFloat(); }

// Opens no savepoint of its own: callers hold one and run recompute_bom_cost afterwards, which
// lets create_bom insert many lines and total them once.
std::string add_bom_line_core(SQLite::Database& db, const std::string& bom_id, const BomLineInput& line) {
  if (!positive_finite(line.qty)) throw Error("BOM line quantity must be a positive number.");
  {
    // Finds a row only if the component is this BOM's own output. An unknown BOM passes this test
    // and is refused by the foreign key at the INSERT.
    SQLite::Statement st(db, "SELECT 1 FROM boms WHERE id = ?1 AND output_part_id = ?2");
    st.bind(1, bom_id);
    st.bind(2, line.component_part_id);
    if (st.executeStep()) throw Error("A BOM cannot list its own output part as a component");
  }
  std::string id = new_uuid_v4();
  double unit_cost = 0.0;
  {
    SQLite::Statement st(db, "SELECT avg_cost FROM parts WHERE id = ?1");
    st.bind(1, line.component_part_id);
    // A missing part also leaves the cost at 0 here; the INSERT's foreign key then refuses it.
    if (st.executeStep() && stored_number(st.getColumn(0))) unit_cost = st.getColumn(0).getDouble();
  }
  SQLite::Statement ins(db,
                        "INSERT INTO bom_lines (id, bom_id, component_part_id, qty, unit_cost, line_cost) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  ins.bind(1, id);
  ins.bind(2, bom_id);
  ins.bind(3, line.component_part_id);
  ins.bind(4, line.qty);
  ins.bind(5, unit_cost);
  // Two finite factors can still overflow to infinity, such as 1e200 times 1e200, so the product
  // goes through check_sum before it is bound. Ordinarily 4 at 12.5 gives 50.
  ins.bind(6, check_sum("Line cost is out of range", line.qty * unit_cost));
  ins.exec();
  return id;
}

void recompute_bom_cost(SQLite::Database& db, const std::string& bom_id) {
  // SUM over no rows is NULL, so COALESCE is what gives a BOM without lines a total of 0.0.
  SQLite::Statement st(
      db,
      "UPDATE boms SET total_cost = COALESCE((SELECT SUM(line_cost) FROM bom_lines WHERE bom_id = ?1), 0.0), "
      "updated_at = datetime('now') WHERE id = ?1");
  st.bind(1, bom_id);
  st.exec();
}

CreatedBom create_bom(SQLite::Database& db, const CreateBom& input) {
  // Plain input checks come before the savepoint, so a refusal here has not touched the number
  // sequence.
  if (input.qty_produced && !positive_finite(*input.qty_produced))
    throw Error("qty_produced must be a positive number.");
  check_optional_text("BOM description", input.description);
  // Covers the document number, the header and the lines: an exception before commit gives the
  // number back as well as removing the rows.
  SavepointGuard sp(db);
  CreatedBom out{new_uuid_v4(), next_document_number(db, "bom")};
  {
    // The header must exist before its lines, which refer to it by foreign key. Its total stays
    // 0.0 until the recompute below.
    SQLite::Statement st(db,
                         "INSERT INTO boms (id, bom_number, output_part_id, qty_produced, description, total_cost) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, 0.0)");
    st.bind(1, out.id);
    st.bind(2, out.bom_number);
    st.bind(3, input.output_part_id);
    st.bind(4, input.qty_produced.value_or(1.0));
    bind_opt(st, 5, input.description);
    st.exec();
  }
  for (const BomLineInput& line : input.lines) add_bom_line_core(db, out.id, line);
  recompute_bom_cost(db, out.id);
  sp.commit();
  return out;
}

std::string add_bom_line(SQLite::Database& db, const std::string& bom_id, const BomLineInput& line) {
  SavepointGuard sp(db);
  std::string id = add_bom_line_core(db, bom_id, line);
  recompute_bom_cost(db, bom_id);
  sp.commit();
  return id;
}

void remove_bom_line(SQLite::Database& db, const std::string& line_id) {
  SavepointGuard sp(db);
  std::string bom_id;
  // The BOM id is read before the delete, because afterwards no row is left to say which total to
  // recompute.
  read_one_or(db, "SELECT bom_id FROM bom_lines WHERE id = ?1", line_id, "BOM line not found",
              [&](SQLite::Statement& st) {
                bom_id = st.getColumn(0).getString();
                return true;
              });
  SQLite::Statement del(db, "DELETE FROM bom_lines WHERE id = ?1");
  del.bind(1, line_id);
  if (del.exec() == 0) throw Error("BOM line not found");
  recompute_bom_cost(db, bom_id);
  sp.commit();
}

void update_bom(SQLite::Database& db, const std::string& id, const UpdateBom& input) {
  if (input.qty_produced && !positive_finite(*input.qty_produced))
    throw Error("qty_produced must be a positive number.");
  check_optional_text("BOM description", input.description);
  // An absent field binds NULL and COALESCE keeps the stored value. So a description cannot be set
  // back to NULL here, though an empty string does replace it. The total is for a batch and does
  // not depend on the yield.
  SQLite::Statement st(db,
                       "UPDATE boms SET description = COALESCE(?2, description), "
                       "qty_produced = COALESCE(?3, qty_produced), updated_at = datetime('now') WHERE id = ?1");
  st.bind(1, id);
  bind_opt(st, 2, input.description);
  bind_opt(st, 3, input.qty_produced);
  if (st.exec() == 0) throw Error("BOM not found");
}

void delete_bom(SQLite::Database& db, const std::string& id) {
  // One statement: the database refuses it whole while a work order or a sub-BOM link names the BOM.
  SQLite::Statement st(db, "DELETE FROM boms WHERE id = ?1");
  st.bind(1, id);
  // A refused delete throws from exec, so a count of 0 means that the id matched nothing.
  if (st.exec() == 0) throw Error("BOM not found");
}

std::vector<BomSummary> list_boms(SQLite::Database& db, const std::optional<std::string>& search) {
  // An empty search is treated as none, which binds NULL and lets the first WHERE term accept the
  // joined rows.
  bool filter = search && !search->empty();
  // The term is not escaped, so % and _ inside it act as wildcards, and LIKE ignores ASCII case.
  // The rowid breaks ties between equal creation times.
  SQLite::Statement st(db,
                       "SELECT b.id, b.bom_number, b.output_part_id, p.part_number, p.description, b.qty_produced, "
                       "b.total_cost, (SELECT COUNT(*) FROM bom_lines l WHERE l.bom_id = b.id), b.created_at "
                       "FROM boms b JOIN parts p ON p.id = b.output_part_id "
                       "WHERE ?1 IS NULL OR b.bom_number LIKE '%' || ?1 || '%' OR p.part_number LIKE '%' || ?1 || '%' "
                       "OR p.description LIKE '%' || ?1 || '%' "
                       "ORDER BY b.created_at DESC, b.rowid DESC LIMIT ?2");
  bind_opt(st, 1, filter ? search : std::nullopt);
  st.bind(2, kBomListLimit);
  std::vector<BomSummary> out;
  while (st.executeStep()) {
    // Applied after LIMIT, so a row skipped here has already taken one of the 500 places.
    if (!stored_number(st.getColumn(5)) || !stored_number(st.getColumn(6)) || st.getColumn(3).isNull()) continue;
    BomSummary s;
    s.id = st.getColumn(0).getString();
    s.bom_number = st.getColumn(1).getString();
    s.output_part_id = st.getColumn(2).getString();
    s.output_part_number = st.getColumn(3).getString();
    s.output_part_description = opt_column(st.getColumn(4));
    s.qty_produced = st.getColumn(5).getDouble();
    s.total_cost = st.getColumn(6).getDouble();
    s.line_count = st.getColumn(7).getInt64();
    s.created_at = st.getColumn(8).getString();
    out.push_back(std::move(s));
  }
  return out;
}

BomDetail get_bom_detail(SQLite::Database& db, const std::string& id) {
  BomDetail d;
  {
    SQLite::Statement st(db,
                         "SELECT b.id, b.bom_number, b.output_part_id, p.part_number, p.description, b.qty_produced, "
                         "b.description, b.total_cost, b.created_at "
                         "FROM boms b JOIN parts p ON p.id = b.output_part_id WHERE b.id = ?1");
    st.bind(1, id);
    if (!st.executeStep()) throw Error(kNoRows);
    d.id = st.getColumn(0).getString();
    d.bom_number = st.getColumn(1).getString();
    d.output_part_id = st.getColumn(2).getString();
    d.output_part_number = st.getColumn(3).getString();
    d.output_part_description = opt_column(st.getColumn(4));
    d.qty_produced = st.getColumn(5).getDouble();
    d.description = opt_column(st.getColumn(6));
    d.total_cost = st.getColumn(7).getDouble();
    d.created_at = st.getColumn(8).getString();
  }
  // A total of 50 with a yield of 2 gives 25 per unit; a stored yield of 0 or below gives 0
  // instead of a division.
  d.cost_per_unit = d.qty_produced > 0.0 ? d.total_cost / d.qty_produced : 0.0;
  // The detail's total comes from the header and is not summed from these lines, so a line skipped
  // below does not alter it.
  SQLite::Statement st(
      db,
      "SELECT l.id, l.component_part_id, p.part_number, p.description, l.qty, l.unit_cost, l.line_cost "
      "FROM bom_lines l JOIN parts p ON p.id = l.component_part_id "
      "WHERE l.bom_id = ?1 ORDER BY l.created_at ASC, l.rowid ASC");
  st.bind(1, id);
  while (st.executeStep()) {
    if (!stored_number(st.getColumn(4)) || !stored_number(st.getColumn(5)) || !stored_number(st.getColumn(6))) continue;
    BomLineDetail l;
    l.id = st.getColumn(0).getString();
    l.component_part_id = st.getColumn(1).getString();
    l.part_number = st.getColumn(2).getString();
    l.description = opt_column(st.getColumn(3));
    l.qty = st.getColumn(4).getDouble();
    l.unit_cost = st.getColumn(5).getDouble();
    l.line_cost = st.getColumn(6).getDouble();
    d.lines.push_back(std::move(l));
  }
  return d;
}

}  // namespace plixa
