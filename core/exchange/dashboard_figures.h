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

// Every figure as of `today` ("YYYY-MM-DD"): the overdue invoices are the open ones of the receivables rule
// (core/ledger/open_receivables.h) past due on that day, what the AR aging puts after "Current".
// A figure that cannot be read is an error of the whole call (the database's own text); nothing is guessed as 0.
DashboardKpis dashboard_kpis(SQLite::Database& db, const std::string& today);

// The flow of the whole business that the reports' pipeline diagram draws, over every row of the tables (no
// list page or screen filter narrows it). "Active" records have is_active = 1.
struct PipelineFigures {
  int64_t vendors_total = 0;
  int64_t vendors_active = 0;
  int64_t po_total = 0;
  int64_t po_open = 0;  // draft or sent
  double po_open_value = 0.0;
  double po_received_value = 0.0;
  int64_t parts_active = 0;
  double inventory_value = 0.0;  // qoh * avg_cost over the active parts
  double units_on_hand = 0.0;
  int64_t low_stock = 0;  // active, reorder point above 0, qoh at or below it
  int64_t bom_count = 0;
  double bom_avg_cost = 0.0;
  int64_t wo_total = 0;
  int64_t wo_open = 0;  // draft or in progress, as the dashboard counts its active work orders
  double wo_open_units = 0.0;
  int64_t wo_complete = 0;
  int64_t customers_total = 0;
  int64_t customers_active = 0;
  int64_t quotes_total = 0;
  int64_t quotes_open = 0;  // draft or sent
  double quotes_open_value = 0.0;
  int64_t quote_conversion = 0;  // whole per cent of the quotes that became sales orders
  int64_t so_total = 0;
  int64_t so_open = 0;
  double so_value = 0.0;
  int64_t invoice_total = 0;
  double billed = 0.0;
  double ar_outstanding = 0.0;
  double collected = 0.0;
  int64_t overdue = 0;  // a balance above 0 and a due date whose midnight UTC lies before `now_utc`
  int64_t margin = 0;   // whole per cent of (billed - po_received_value) / billed; 0 when nothing is billed
  int64_t collected_percent = 0;
};

// `now_utc` is "YYYY-MM-DD HH:MM:SS" in UTC.
PipelineFigures pipeline_figures(SQLite::Database& db, const std::string& now_utc);

}  // namespace plixa
