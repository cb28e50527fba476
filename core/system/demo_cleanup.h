// The workflow demo's records: the tour registers each record it creates, and its clean-up removes exactly
// those again, undoing their ledger effect through the posting engine.
//
//   register_demo_record(db, "invoice", invoice_id);   // after the tour's command created it
//   cleanup_demo(db, ids);                              // when the tour ends; all or nothing
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

namespace plixa {

// The ids the tour collected, one per record it may have created; absent where it did not get that far.
struct DemoCleanupInput {
  std::optional<std::string> vendor_id;
  std::optional<std::string> rod_id;
  std::optional<std::string> cap_id;
  std::optional<std::string> actuator_id;
  std::optional<std::string> bom_id;
  std::optional<std::string> po_id;
  std::optional<std::string> customer_id;
  std::optional<std::string> quote_id;
  std::optional<std::string> so_id;
  std::optional<std::string> invoice_id;
  std::optional<std::string> wo_id;
};

// Notes that the demo tour created this record. `kind` is one of "vendor", "part", "bom", "native_po",
// "customer", "quote", "sales_order", "invoice", "work_order". Registering twice changes nothing.
// Throws Error: "Unknown demo record kind: {kind}", "Demo record not found: {kind} {id}".
void register_demo_record(SQLite::Database& db, const std::string& kind, const std::string& id);

// Removes the tour's records inside one savepoint, so a failure leaves everything as it was:
//   1. every given id that names an existing record must have been registered by the tour, else
//      Error("Demo clean-up refused: {kind} {id} was not created by the demo tour") before anything changes;
//   2. every journal entry posted for those records (the invoice, its payments and credit applications, the
//      order's receipts, the parts' stock movements and opening values, the work order's production reports)
//      is mirrored by a "demo_cleanup" entry dated today, once (a second run finds it mirrored);
//   3. the records go, each before what it refers to: the work order with its production reports, the invoice
//      with its payments, the quote, the sales order, the purchase order, the parts' stock movements and lots,
//      the bill of materials, the parts, the customer and the vendor; then their registrations.
// An id that matches no row is skipped. A record still used by something outside the tour fails with the
// database's foreign-key error; a locked current month with "Current accounting period is locked".
void cleanup_demo(SQLite::Database& db, const DemoCleanupInput& input);

}  // namespace plixa
