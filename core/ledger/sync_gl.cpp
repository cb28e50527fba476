#include "core/ledger/sync_gl.h"

#include <SQLiteCpp/Statement.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/ledger/open_receivables.h"
#include "core/platform/bind.h"
#include "core/platform/savepoint.h"
#include "core/util/error.h"

namespace plixa {

namespace {

// Posts one document in a savepoint of its own. `post` returns whether it wrote an entry. A refusal of the
// ledger undoes only this document and is listed; database failures pass up and end the run.
void post_one(SQLite::Database& db, GlSyncResult& result, uint64_t* counter, GlSyncFailure who,
              const std::function<bool(AccountChoiceTally&)>& post) {
  AccountChoiceTally tally;
  try {
    SavepointGuard sp(db);
    const bool posted = post(tally);
    sp.commit();
    if (!posted) return;
  } catch (const Error& e) {
    who.error = e.what();
    result.failed.push_back(std::move(who));
    return;
  }
  result.choices.add(tally);
  if (counter) ++*counter;
  ++result.total_entries_created;
}

// One pass: reads every candidate first (so the entries written cannot disturb the list), then posts each one
// that has no entry yet. `who` gives a document's source id and number; `post` writes its entry.
template <typename Doc, typename Read, typename Who, typename Post>
void run_pass(SQLite::Database& db, GlSyncResult& result, uint64_t* counter, const char* type, bool skip_posted,
              const char* sql, Read read, Who who, Post post) {
  std::vector<Doc> docs;
  {
    SQLite::Statement st(db, sql);
    while (st.executeStep()) docs.push_back(read(st));
  }
  for (const Doc& doc : docs) {
    auto [id, number] = who(doc);
    if (skip_posted && has_entry_for_source(db, type, id)) continue;
    post_one(db, result, counter, {type, id, number, ""},
             [&](AccountChoiceTally& tally) -> bool { return post(doc, tally); });
  }
}

std::string text(SQLite::Statement& st, int i) { return st.getColumn(i).getString(); }
double number(SQLite::Statement& st, int i) { return st.getColumn(i).getDouble(); }

// The invoices the books count as posted (sent, overdue or paid, of a total), on their subtotal, tax and total.
void post_invoices(SQLite::Database& db, const GlSystemAccounts& accounts, GlSyncResult& result) {
  run_pass<InvoiceToPost>(
      db, result, &result.invoices_posted, source_type::kInvoice, true,
      (std::string("SELECT id, invoice_number, subtotal, tax, total, created_at FROM invoices WHERE ") + kPostedInvoice)
          .c_str(),
      [](SQLite::Statement& st) {
        return InvoiceToPost{text(st, 0), text(st, 1), number(st, 2), number(st, 3), number(st, 4), text(st, 5)};
      },
      [](const InvoiceToPost& d) {
        return std::pair{d.id, d.invoice_number};
      },
      [&](const InvoiceToPost& d, AccountChoiceTally& tally) {
        post_invoice_entry(db, d, accounts, tally);
        return true;
      });
}

// The customers' payments.
void post_invoice_payments(SQLite::Database& db, const GlSystemAccounts& accounts, GlSyncResult& result) {
  run_pass<InvoicePaymentToPost>(
      db, result, &result.payments_posted, source_type::kInvoicePayment, true,
      "SELECT p.id, i.invoice_number, p.amount, p.payment_date FROM invoice_payments p "
      "JOIN invoices i ON i.id = p.invoice_id",
      [](SQLite::Statement& st) {
        return InvoicePaymentToPost{text(st, 0), text(st, 1), number(st, 2), text(st, 3)};
      },
      [](const InvoicePaymentToPost& d) {
        return std::pair{d.id, d.invoice_number};
      },
      [&](const InvoicePaymentToPost& d, AccountChoiceTally&) {
        return post_invoice_payment_entry(db, d, accounts).has_value();
      });
}

// The open and paid vendor bills of an amount.
void post_vendor_bills(SQLite::Database& db, const GlSystemAccounts& accounts, GlSyncResult& result) {
  run_pass<VendorBillToPost>(
      db, result, &result.bills_posted, source_type::kVendorBill, true,
      "SELECT id, bill_number, amount, created_at, po_id FROM vendor_bills "
      "WHERE status IN ('open', 'paid') AND amount > 0",
      [](SQLite::Statement& st) {
        return VendorBillToPost{text(st, 0), text(st, 1), number(st, 2), text(st, 3), opt_column(st.getColumn(4))};
      },
      [](const VendorBillToPost& d) {
        return std::pair{d.id, d.bill_number};
      },
      [&](const VendorBillToPost& d, AccountChoiceTally&) {
        post_vendor_bill_entry(db, d, accounts);
        return true;
      });
}

// The vendors' payments not reversed.
void post_bill_payments(SQLite::Database& db, const GlSystemAccounts& accounts, GlSyncResult& result) {
  run_pass<BillPaymentToPost>(
      db, result, &result.bill_payments_posted, source_type::kBillPayment, true,
      "SELECT p.id, b.bill_number, p.amount, p.payment_date FROM vendor_bill_payments p "
      "JOIN vendor_bills b ON b.id = p.bill_id WHERE p.reversed_at IS NULL",
      [](SQLite::Statement& st) {
        return BillPaymentToPost{text(st, 0), text(st, 1), number(st, 2), text(st, 3)};
      },
      [](const BillPaymentToPost& d) {
        return std::pair{d.id, d.bill_number};
      },
      [&](const BillPaymentToPost& d, AccountChoiceTally&) {
        post_bill_payment_entry(db, d, accounts);
        return true;
      });
}

// The received PO lines. They are netted against what 2150 already holds for them instead of being skipped once
// posted.
void post_po_receipts(SQLite::Database& db, const GlSystemAccounts& accounts, GlSyncResult& result) {
  struct PoLine {
    std::string po_id, created_at;
    PoLineReceiptToPost receipt;
  };
  run_pass<PoLine>(
      db, result, &result.po_receipts_posted, source_type::kPoReceipt, false,
      "SELECT l.id, po.po_number, l.qty_received * l.unit_cost, l.created_at, l.part_id, l.po_id "
      "FROM native_po_lines l JOIN native_purchase_orders po ON po.id = l.po_id "
      "WHERE l.qty_received > 0 AND l.unit_cost > 0",
      [](SQLite::Statement& st) {
        return PoLine{text(st, 5), text(st, 3),
                      PoLineReceiptToPost{text(st, 0), text(st, 1), number(st, 2), "", opt_column(st.getColumn(4))}};
      },
      [](const PoLine& d) {
        return std::pair{d.receipt.line_id, d.receipt.po_number};
      },
      [&](const PoLine& d, AccountChoiceTally& tally) {
        PoLineReceiptToPost receipt = d.receipt;
        receipt.received_on = po_line_received_day(db, d.po_id, receipt.part_id, d.created_at);
        return post_po_line_receipt_entry(db, receipt, accounts, tally).has_value();
      });
}

// The stock issues. Issues of a production report are posted by the report itself. Stock issues have no counter
// of their own.
void post_stock_issues(SQLite::Database& db, const GlSystemAccounts& accounts, GlSyncResult& result) {
  run_pass<StockIssueToPost>(
      db, result, nullptr, source_type::kInventoryIssue, true,
      "SELECT a.id, p.id, p.part_number, a.qty_delta, COALESCE(a.unit_cost, p.avg_cost), a.created_at, "
      "a.production_output_id FROM inventory_adjustments a JOIN parts p ON p.id = a.part_id "
      "WHERE a.adj_type = 'issue' AND a.qty_delta < 0 "
      "AND NOT EXISTS (SELECT 1 FROM production_reports r WHERE r.id = a.reference)",
      [](SQLite::Statement& st) {
        return StockIssueToPost{text(st, 0),
                                text(st, 1),
                                text(st, 2),
                                number(st, 3),
                                number(st, 4),
                                text(st, 5),
                                opt_column(st.getColumn(6))};
      },
      [](const StockIssueToPost& d) {
        return std::pair{d.adjustment_id, d.part_number};
      },
      [&](const StockIssueToPost& d, AccountChoiceTally& tally) {
        return post_stock_issue_entry(db, d, accounts, tally).has_value();
      });
}

// The passes in the order they post: a run lists its entries and failures in this order.
void run_passes(SQLite::Database& db, const GlSystemAccounts& accounts, GlSyncResult& result) {
  post_invoices(db, accounts, result);
  post_invoice_payments(db, accounts, result);
  post_vendor_bills(db, accounts, result);
  post_bill_payments(db, accounts, result);
  post_po_receipts(db, accounts, result);
  post_stock_issues(db, accounts, result);
}

}  // namespace

const GlSyncFailure* GlSyncResult::failure_for(const std::string& type, const std::string& id) const {
  for (const GlSyncFailure& f : failed)
    if (f.source_type == type && f.source_id == id) return &f;
  return nullptr;
}

GlSyncResult post_unposted_to_gl(SQLite::Database& db) {
  SavepointGuard sp(db);
  const GlSystemAccounts accounts = resolve_gl_system_accounts(db);
  GlSyncResult result;
  run_passes(db, accounts, result);
  sp.commit();
  return result;
}

std::optional<uint64_t> documents_waiting(SQLite::Database& db) {
  SavepointGuard trial(db);  // never committed: the run is rolled back when it goes out of scope
  try {
    const GlSyncResult would = post_unposted_to_gl(db);
    return would.total_entries_created + would.failed.size();
  } catch (const Error&) {
    return std::nullopt;
  }
}

Json gl_sync_result_to_json(const GlSyncResult& r) {
  Json by_slot = Json::object();
  for (const auto& [slot, count] : r.choices.fallback_by_slot)
    if (count > 0) by_slot[slot] = count;
  Json out = Json{{"invoices_posted", r.invoices_posted},
                  {"payments_posted", r.payments_posted},
                  {"bills_posted", r.bills_posted},
                  {"bill_payments_posted", r.bill_payments_posted},
                  {"po_receipts_posted", r.po_receipts_posted},
                  {"total_entries_created", r.total_entries_created},
                  {"class_mapped_lines", r.choices.class_mapped},
                  {"fallback_lines", r.choices.fallback},
                  {"fallback_by_slot", std::move(by_slot)}};
  if (!r.failed.empty()) {
    Json failed = Json::array();
    for (const GlSyncFailure& f : r.failed)
      failed.push_back(
          Json{{"source_type", f.source_type}, {"source_id", f.source_id}, {"number", f.number}, {"error", f.error}});
    out["failed"] = std::move(failed);
  }
  return out;
}

}  // namespace plixa
