// Finding records by a piece of text across customers, vendors, parts, sales orders, invoices and purchase orders
// to vendors, for the search box in the page's header.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct SearchHit {
  std::string id;
  std::string entity_type;  // "customers", "vendors", "parts", "sales_orders", "invoices", "purchasing"
  std::string title;
  std::string subtitle;              // may be empty
  std::optional<std::string> badge;  // the document's status; none for customers, vendors and parts
};

// The hits of the six groups in that order, each group cut to the larger of 5 and limit / 6 rows, the whole list to
// `limit`. The text, trimmed, is matched anywhere as a LIKE pattern (ASCII letters without regard to case); only
// active customers, vendors and parts are found, documents of every status. An empty text finds nothing.
std::vector<SearchHit> global_search(SQLite::Database& db, const std::string& query, uint64_t limit);

}  // namespace plixa
