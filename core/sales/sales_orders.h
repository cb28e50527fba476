// Sales orders: numbered headers ("SO-1001") with a status, notes, a tax rate and totals, and their ordered lines.
// Each writing operation runs in a savepoint of its own (nested in the caller's), so a refused line leaves
// neither a header nor a changed total behind.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

#include "core/sales/invoices.h"
#include "core/sales/sales_documents.h"

namespace plixa {

struct CreateSalesOrder {
  std::string customer_id;
  std::optional<std::string> notes;
  DocumentTaxRate tax_rate;
  std::vector<LineItemInput> lines;
};

struct SalesOrderCreated {
  std::string id;
  std::string order_number;
};

struct SalesOrderSummary {
  std::string id;
  std::string order_number;
  std::string customer_name;
  std::string status;
  double total = 0.0;
  std::string created_at;
};

struct SalesOrderWithLines {
  std::string id;
  std::string order_number;
  std::string customer_id;
  std::string customer_name;
  std::string status;
  double subtotal = 0.0;
  double tax = 0.0;
  double total = 0.0;
  std::optional<std::string> notes;
  std::string created_at;
  std::vector<DocumentLine> lines;
  std::optional<std::string> customer_terms;  // the customer's payment terms, which the printed order states
  std::optional<InvoiceGenerated> invoice;    // the order's invoice that is not void, once there is one
};

// A 'draft' order with its lines at positions 0, 1, 2, ... Database refusals ("FOREIGN KEY constraint failed"
// for an unknown customer, tax rate or part) and number-sequence errors pass through; nothing stays behind.
SalesOrderCreated create_sales_order(SQLite::Database& db, const CreateSalesOrder& input);

// Any of "draft", "open", "shipped", "closed" from any status. Error("Invalid status: {s}. Must be one of: [...]"),
// Error("Sales order not found").
void update_sales_order_status(SQLite::Database& db, const std::string& order_id, const std::string& status);

// Adds a line after the highest position and recomputes the totals; returns the line's id.
std::string add_so_line(SQLite::Database& db, const std::string& order_id, const LineItemInput& line);

// Removes a line that has shipped nothing and recomputes the totals. Error("Line not found"),
// Error("Shipped lines cannot be removed").
void remove_so_line(SQLite::Database& db, const std::string& line_id);

// Newest first, at most 500; unreadable rows are left out.
std::vector<SalesOrderSummary> list_sales_orders(SQLite::Database& db, const DocumentFilter& filter);

// Error("Query returned no rows") for an unknown id.
SalesOrderWithLines get_sales_order_detail(SQLite::Database& db, const std::string& order_id);

}  // namespace plixa
