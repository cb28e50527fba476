/*
 * Lists parts with their preferred vendor's name, one page at a time. The query is assembled from
 * fixed pieces according to the filters, its values are bound in the same order, and each row is
 * then read with type checks.
 */
#include "core/master_data/part_lists.h"

#include <SQLiteCpp/Statement.h>

#include "core/master_data/master_rows.h"

namespace plixa {

namespace {

// Column positions must match the SELECT list in list_parts. Reading stops at the first column
// that does not fit its type.
bool read_part_row(SQLite::Statement& st, PartListItem& p) {
  return read_text(st.getColumn(0), p.id) && read_text(st.getColumn(1), p.part_number) &&
         read_opt_text(st.getColumn(2), p.description) && read_opt_text(st.getColumn(3), p.category) &&
         read_text(st.getColumn(4), p.uom) && read_number(st.getColumn(5), p.avg_cost) &&
         read_number(st.getColumn(6), p.list_price) && read_number(st.getColumn(7), p.qoh) &&
         read_number(st.getColumn(8), p.reorder_point) && read_opt_text(st.getColumn(9), p.preferred_vendor_id) &&
         read_opt_text(st.getColumn(10), p.preferred_vendor_name) && read_opt_text(st.getColumn(11), p.barcode) &&
         read_flag(st.getColumn(12), p.is_active);
}

}  // namespace

std::vector<PartListItem> list_parts(SQLite::Database& db, const PartListQuery& q) {
  // Fixed pieces only; the search text, the limit and the offset travel as bound parameters.
  std::string sql =
      "SELECT p.id, p.part_number, p.description, p.category, p.uom, p.avg_cost, p.list_price, p.qoh, "
      "p.reorder_point, p.preferred_vendor_id, v.name, p.barcode, p.is_active "
      "FROM parts p LEFT JOIN vendors v ON p.preferred_vendor_id = v.id WHERE 1=1";
  if (!q.include_inactive) sql += " AND p.is_active = 1";
  const bool searching = q.search && !q.search->empty();
  if (searching)
    sql +=
        " AND (p.part_number LIKE '%' || ?1 || '%' OR p.description LIKE '%' || ?1 || '%' "
        "OR p.category LIKE '%' || ?1 || '%' OR p.barcode LIKE '%' || ?1 || '%')";
  // Without a search ?1 is free, so the limit and offset move down from ?2 and ?3 to ?1 and ?2.
  sql +=
      searching ? " ORDER BY p.part_number ASC LIMIT ?2 OFFSET ?3" : " ORDER BY p.part_number ASC LIMIT ?1 OFFSET ?2";
  SQLite::Statement st(db, sql);
  int next = 1;
  if (searching) st.bind(next++, *q.search);
  st.bind(next++, q.limit);
  st.bind(next, q.offset);
  std::vector<PartListItem> out;
  while (st.executeStep()) {
    PartListItem p;
    // A skipped row still counts towards LIMIT, so a page can hold fewer parts than asked for.
    if (read_part_row(st, p)) out.push_back(std::move(p));
  }
  return out;
}

}  // namespace plixa
