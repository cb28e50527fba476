// Back-posting: gives every document that was made without a journal entry its entry, once.
//
// Six passes in this order: invoices and credit memos, invoice payments, vendor bills, vendor-bill payments,
// received purchase-order lines (posted again for the growth of their received value), stock issues. A document
// counts as posted when an entry with its source marker exists, whoever made it.
//
// A document the ledger refuses (its month is locked, a line rule, an inactive class account) is left unposted
// and listed in `failed`; every other document is still posted. A database failure ends the whole run and
// leaves nothing of it behind. Callers that need one particular document posted (a correction of a receipt, the
// reversal of a payment) check `failure_for` after the run.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ledger/gl_postings.h"
#include "core/util/json.h"

namespace plixa {

// One document the run could not post.
struct GlSyncFailure {
  std::string source_type;  // "invoice", "invoice_payment", "vendor_bill", "bill_payment", "po_receipt", "inv_issue"
  std::string source_id;    // the document's id (the line id for a purchase-order line)
  std::string number;       // invoice, bill or PO number, or the part number of a stock issue
  std::string error;        // the ledger's message
};

struct GlSyncResult {
  uint64_t invoices_posted = 0;
  uint64_t payments_posted = 0;
  uint64_t bills_posted = 0;
  uint64_t bill_payments_posted = 0;
  uint64_t po_receipts_posted = 0;
  uint64_t total_entries_created = 0;  // the five above plus stock issues
  AccountChoiceTally choices;          // class_mapped_lines, fallback_lines, fallback_by_slot
  std::vector<GlSyncFailure> failed;

  const GlSyncFailure* failure_for(const std::string& source_type, const std::string& source_id) const;
};

// Runs the six passes inside a savepoint of its own (so it nests in a caller's). Throws the "System account"
// message before reading any document when one of the nine accounts is missing or inactive, and database
// failures as they come.
GlSyncResult post_unposted_to_gl(SQLite::Database& db);

// How many documents are not in the ledger: those a run would post now and those it could not post, found by a
// run that is rolled back (nothing stays written, no entry number is used up). None when the run cannot start
// (a system account missing), since then nothing is known of the documents.
std::optional<uint64_t> documents_waiting(SQLite::Database& db);

// {invoices_posted, payments_posted, bills_posted, bill_payments_posted, po_receipts_posted,
//  total_entries_created, class_mapped_lines, fallback_lines, fallback_by_slot{slot: n, ...}}, followed by
// failed: [{source_type, source_id, number, error}, ...] only when some document could not be posted.
Json gl_sync_result_to_json(const GlSyncResult& result);

}  // namespace plixa
