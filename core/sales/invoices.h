// Customer invoices ("INV-1001"): made from a sales order with its stored totals and lines and a due date from
// the customer's terms, edited, voided with the mirror of whatever the back-posting put in the ledger, listed and
// opened. Invoices reach the ledger only through the back-posting (sync_gl.h), once they are "sent" or "paid".
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/sales/sales_documents.h"

namespace plixa {

struct InvoiceGenerated {
  std::string id;
  std::string invoice_number;
};

// One line of a new invoice, as it is stored (its amount is taken to cents on the way in).
struct NewInvoiceLine {
  std::optional<std::string> part_id;
  std::optional<std::string> description;
  double qty = 0.0;
  double unit_price = 0.0;
  double line_total = 0.0;
  int64_t sort_order = 0;
};

// A new "draft" invoice: every invoice writer (orders, recurring templates) goes through insert_draft_invoice.
struct NewInvoice {
  std::string customer_id;
  std::optional<std::string> sales_order_id;
  std::optional<std::string> due_date;
  DocumentTotals totals;  // each to cents on the way in; the balance due starts at the total
  std::optional<std::string> tax_rate_id;
  std::optional<std::string> payment_terms;
  std::vector<NewInvoiceLine> lines;
};

// Null fields keep their stored value.
struct UpdateInvoice {
  std::string id;
  std::optional<std::string> due_date;
  std::optional<std::string> notes;
  std::optional<std::string> status;
};

struct InvoiceSummary {
  std::string id;
  std::string invoice_number;
  std::string customer_name;
  std::string status;
  double total = 0.0;
  double balance_due = 0.0;
  std::optional<std::string> due_date;
  std::string created_at;
};

struct InvoiceWithLines {
  std::string id;
  std::string invoice_number;
  std::string customer_id;
  std::string customer_name;
  std::optional<std::string> sales_order_id;
  std::string status;
  std::optional<std::string> due_date;
  double subtotal = 0.0;
  double tax = 0.0;
  double total = 0.0;
  double amount_paid = 0.0;
  double balance_due = 0.0;
  std::optional<std::string> notes;
  std::string created_at;
  std::vector<DocumentLine> lines;
  std::optional<std::string> payment_terms;  // the terms the invoice was raised on, which it prints
};

struct InvoiceListQuery {
  DocumentFilter filter;
  int64_t offset = 0;
  int64_t limit = 200;  // negative: no limit
};

// The days a terms text gives: "Net {n}" (n a signed whole number after trimming) gives n, "COD" and
// "Due on Receipt" 0, anything else 30. Compared exactly, case included.
int64_t terms_days(const std::string& terms);

// Takes the next "INV-" number and writes the draft invoice with its lines, on the caller's connection inside the
// caller's savepoint (a rollback gives the number back).
InvoiceGenerated insert_draft_invoice(SQLite::Database& db, const NewInvoice& invoice);

// The order's invoices that are not "void", oldest first; generate_invoice keeps them to one.
std::vector<InvoiceGenerated> order_invoices(SQLite::Database& db, const std::string& sales_order_id);

// The invoice of the order: its one existing invoice that is not "void", else a new "draft" one with the order's
// stored totals, every one of its lines and a due date (the given one as sent, else today in UTC plus the
// customer's terms). In one savepoint. Error("Multiple invoices already exist for this order; reconcile them
// before generating another"), Error("Sales order not found"), Error("Payment terms \"{t}\" give a due date out
// of range"), Error("Order line {n} cannot be read; nothing was invoiced: {reason}").
InvoiceGenerated generate_invoice(SQLite::Database& db, const std::string& sales_order_id,
                                  const std::optional<std::string>& due_date);

// "void": mirrors the invoice's posted entries and zeroes its balance, in one savepoint (a void invoice again is
// a no-op). Otherwise changes the given fields of an invoice that is not void. Errors as the page shows them:
// "Query returned no rows", "Reverse applied payments or credits before voiding this invoice", "Voided invoices
// cannot be edited or reopened", "Record a payment or credit before marking an invoice paid",
// "Invalid status: {s}", "Invoice not found", and the posting engine's refusals.
void update_invoice(SQLite::Database& db, const UpdateInvoice& input);

// Newest first, `limit` rows after `offset`; unreadable rows are left out.
std::vector<InvoiceSummary> list_invoices(SQLite::Database& db, const InvoiceListQuery& query);

// Error("Query returned no rows") for an unknown id or a missing customer row.
InvoiceWithLines get_invoice_detail(SQLite::Database& db, const std::string& invoice_id);

}  // namespace plixa
