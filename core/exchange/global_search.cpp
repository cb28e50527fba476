#include "core/exchange/global_search.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>

#include "core/platform/database.h"
#include "core/platform/row_reading.h"
#include "core/util/row_list.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

struct SearchGroup {
  const char* entity_type;
  // Columns: id, title, subtitle (may be NULL), badge (documents only). ?1 is the pattern, ?2 the group's limit.
  // A document matches its party's name through the set of matching parties, read once, so the party is looked
  // up only for the documents listed.
  const char* sql;
  bool has_badge;
};

constexpr SearchGroup kGroups[] = {
    {"customers",
     "SELECT id, name, customer_number FROM customers WHERE is_active = 1 AND "
     "(name LIKE ?1 OR customer_number LIKE ?1 OR email LIKE ?1 OR phone LIKE ?1) ORDER BY name LIMIT ?2",
     false},
    {"vendors",
     "SELECT id, name, vendor_code FROM vendors WHERE is_active = 1 AND "
     "(name LIKE ?1 OR vendor_code LIKE ?1 OR email LIKE ?1 OR phone LIKE ?1) ORDER BY name LIMIT ?2",
     false},
    {"parts",
     "SELECT id, part_number, description FROM parts WHERE is_active = 1 AND "
     "(part_number LIKE ?1 OR description LIKE ?1 OR barcode LIKE ?1) ORDER BY part_number LIMIT ?2",
     false},
    {"sales_orders",
     "SELECT so.id, so.order_number, c.name, so.status FROM sales_orders so "
     "LEFT JOIN customers c ON so.customer_id = c.id "
     "WHERE so.order_number LIKE ?1 OR so.notes LIKE ?1 OR so.customer_id IN (SELECT id FROM customers WHERE name LIKE "
     "?1) "
     "ORDER BY so.created_at DESC LIMIT ?2",
     true},
    {"invoices",
     "SELECT i.id, i.invoice_number, c.name, i.status FROM invoices i "
     "LEFT JOIN customers c ON i.customer_id = c.id "
     "WHERE i.invoice_number LIKE ?1 OR i.customer_id IN (SELECT id FROM customers WHERE name LIKE ?1) "
     "ORDER BY i.created_at DESC LIMIT ?2",
     true},
    {"purchasing",
     "SELECT po.id, po.po_number, v.name, po.status FROM native_purchase_orders po "
     "LEFT JOIN vendors v ON po.vendor_id = v.id "
     "WHERE po.po_number LIKE ?1 OR po.vendor_id IN (SELECT id FROM vendors WHERE name LIKE ?1) "
     "ORDER BY po.created_at DESC LIMIT ?2",
     true},
};

}  // namespace

std::vector<SearchHit> global_search(SQLite::Database& db, const std::string& query, uint64_t limit) {
  const std::string text = trim_unicode_space(query);
  if (text.empty()) return {};
  const std::string pattern = "%" + text + "%";
  const int64_t per_group = static_cast<int64_t>(std::max<uint64_t>(5, limit / 6));

  // A search that few rows match walks whole tables and indexes: mapped, their pages are not each copied into the
  // connection's cache first.
  MappedRead mapped(db);
  std::vector<SearchHit> hits;
  for (const SearchGroup& g : kGroups) {
    SQLite::Statement st(db, g.sql);
    st.bind(1, pattern);
    st.bind(2, per_group);
    append_rows(st, hits, [&](SearchHit& h) {
      std::optional<std::string> subtitle;
      h.entity_type = g.entity_type;
      if (!read_text(st.getColumn(0), h.id) || !read_text(st.getColumn(1), h.title) ||
          !read_opt_text(st.getColumn(2), subtitle) || (g.has_badge && !read_opt_text(st.getColumn(3), h.badge)))
        return false;
      h.subtitle = subtitle.value_or("");
      return true;
    });
  }
  if (hits.size() > limit) hits.resize(static_cast<size_t>(limit));
  return hits;
}

}  // namespace plixa
