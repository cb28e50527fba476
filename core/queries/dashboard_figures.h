// The dashboard's key figures: counts and money sums over the master data and the open documents.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>

namespace plixa {

struct DashboardKpis {
  int64_t total_customers = 0;
  int64_t total_vendors = 0;
  int64_t total_parts = 0;
  double inventory_value = 0.0;
  int64_t open_so_count = 0;
  double open_so_value = 0.0;
  int64_t open_quote_count = 0;
  double open_quote_value = 0.0;
  int64_t overdue_invoice_count = 0;
  double overdue_invoice_value = 0.0;
  int64_t low_stock_alert_count = 0;
  int64_t open_po_count = 0;
  double open_po_value = 0.0;
  int64_t active_wo_count = 0;
};

// Every figure as of `today` ("YYYY-MM-DD"): an unpaid invoice is overdue when its due date is before it.
// A figure that cannot be read is an error of the whole call (the database's own text); nothing is guessed as 0.
DashboardKpis dashboard_kpis(SQLite::Database& db, const std::string& today);

}  // namespace plixa
