// Quotes: priced offers ("Q-1001") with an optional expiration date, written once with their lines, and their
// conversion into a sales order. Creation and conversion each run in a savepoint of their own (nested in the
// caller's): a refused line leaves no quote, a failed conversion no order and no converted mark.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

#include "core/sales/sales_documents.h"
#include "core/sales/sales_orders.h"

namespace plixa {

struct CreateQuote {
  std::string customer_id;
  std::optional<std::string> expiration_date;
  std::optional<std::string> notes;
  DocumentTaxRate tax_rate;
  std::vector<LineItemInput> lines;
};

struct QuoteCreated {
  std::string id;
  std::string quote_number;
};

// Absent fields keep their stored value.
struct UpdateQuote {
  std::string id;
  std::optional<std::string> expiration_date;
  std::optional<std::string> notes;
  std::optional<std::string> status;
};

struct QuoteSummary {
  std::string id;
  std::string quote_number;
  std::string customer_name;
  std::string status;
  double total = 0.0;
  std::optional<std::string> expiration_date;
  std::string created_at;
};

struct QuoteDetail {
  std::string id;
  std::string quote_number;
  std::string customer_id;
  std::string customer_name;
  std::string status;
  std::optional<std::string> expiration_date;
  double subtotal = 0.0;
  double tax = 0.0;
  double total = 0.0;
  std::optional<std::string> notes;
  std::optional<std::string> converted_to_order_id;
  std::string created_at;
  std::vector<DocumentLine> lines;
  std::optional<std::string> customer_terms;  // the customer's payment terms, which the printed quote states
};

// A 'draft' quote with its lines; database refusals pass through and leave nothing.
QuoteCreated create_quote(SQLite::Database& db, const CreateQuote& input);

// Error("Invalid status: {s}") for a status outside "draft", "sent", "expired", "converted";
// Error("Quote not found").
void update_quote(SQLite::Database& db, const UpdateQuote& input);

// A new 'draft' order from the quote's notes, stored tax rate (none stays none) and lines, and the quote marked
// 'converted'. Error("Quote not found"), Error("Quote has already been converted"); a quote line that cannot be
// read fails the conversion with the column named.
SalesOrderCreated convert_quote_to_order(SQLite::Database& db, const std::string& quote_id);

// Newest first, at most 500; unreadable rows are left out.
std::vector<QuoteSummary> list_quotes(SQLite::Database& db, const DocumentFilter& filter);

// Error("Query returned no rows") for an unknown id.
QuoteDetail get_quote_detail(SQLite::Database& db, const std::string& quote_id);

}  // namespace plixa
