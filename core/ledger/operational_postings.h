// Operational postings: how sales, receivables, purchasing, stock, production and the corrections find their
// accounts and record the money side of what they do, at the moment they do it.
//
//   std::string inv = part_inventory_account(db, part_id);                // class account, else 1200
//   std::string cos = class_or_system_account(db, part_id, ClassAccountSlot::Cos);  // class account, else 5100
//   post_balanced_entry(db, source_type::kRmaReceipt, rma_id, "Returned goods restored to inventory",
//                       {{inv, +value}, {cos, -value}});
//   reverse_source_entries(db, source_type::kInvoicePayment, payment_id, source_type::kPaymentReversal, reason);
//
// Everything here runs on the caller's locked connection inside the caller's SavepointGuard and opens no
// savepoint of its own beyond the entry's: when a lookup or the posting throws, let it pass up unchanged so the
// caller's whole operation rolls back with the posting's message.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

#include "core/ledger/posting.h"  // AccountAmount, post_balanced_entry, reverse_source_entries, lookup_system_account

namespace plixa {

// Which account of a part's product class is wanted.
enum class ClassAccountSlot { Inventory, Revenue, Cos };

// "inventory", "revenue", "cos".
const char* slot_name(ClassAccountSlot slot);

// The system account a slot falls back to when the part's class gives none: 1200, 4100, 5100.
const char* fallback_account_number(ClassAccountSlot slot);

// Account numbers of the seeded chart that postings look up with lookup_system_account.
namespace system_account {
inline constexpr const char kCash[] = "1010";
inline constexpr const char kAccountsReceivable[] = "1100";
inline constexpr const char kInventory[] = "1200";
inline constexpr const char kReworkInProgress[] = "1250";
inline constexpr const char kAccountsPayable[] = "2100";
inline constexpr const char kGoodsReceivedNotInvoiced[] = "2150";
inline constexpr const char kCustomerCredits[] = "2250";
inline constexpr const char kSalesTaxPayable[] = "2300";
inline constexpr const char kOwnerEquity[] = "3100";
inline constexpr const char kSalesRevenue[] = "4100";
inline constexpr const char kCogsMaterials[] = "5100";
inline constexpr const char kManufacturingScrap[] = "5150";
inline constexpr const char kOtherExpenses[] = "6900";
}  // namespace system_account

// The `source_type` of every journal entry the program writes. A reversal keeps the source id of what it mirrors
// and takes the type noted beside the original.
namespace source_type {
inline constexpr const char kManual[] = "manual";
inline constexpr const char kInvoice[] = "invoice";  // mirrored as kInvoiceVoid
inline constexpr const char kInvoiceVoid[] = "invoice_void";
inline constexpr const char kInvoicePayment[] = "invoice_payment";  // mirrored as kPaymentReversal
inline constexpr const char kPaymentReversal[] = "payment_reversal";
inline constexpr const char kCreditApplication[] = "credit_application";  // mirrored as kCreditReversal
inline constexpr const char kCreditReversal[] = "credit_reversal";
inline constexpr const char kCreditRefund[] = "credit_refund";
inline constexpr const char kRmaReceipt[] = "rma_receipt";
inline constexpr const char kRmaCredit[] = "rma_credit";
inline constexpr const char kVendorBill[] = "vendor_bill";
inline constexpr const char kVendorBillVoid[] = "vendor_bill_void";
inline constexpr const char kBillPayment[] = "bill_payment";  // mirrored as kBillPaymentReversal
inline constexpr const char kBillPaymentReversal[] = "bill_payment_reversal";
inline constexpr const char kPoReceipt[] = "po_receipt";
inline constexpr const char kInventoryIssue[] = "inv_issue";
inline constexpr const char kInventoryAdjustment[] = "inventory_adjustment";
inline constexpr const char kOpeningInventory[] = "opening_inventory";
inline constexpr const char kInventoryRevaluation[] = "inventory_revaluation";
inline constexpr const char kProductionReport[] = "production_report";
inline constexpr const char kReworkDisposition[] = "rework_disposition";
}  // namespace source_type

// The account that the part's ACTIVE product class maps for the slot, or none: no part id (no query is made),
// an unknown part, a part without a class, an inactive class or an unmapped slot. The account is not checked
// here; an inactive one makes the posting fail with "Journal account is missing or inactive". Database
// failures are thrown.
std::optional<std::string> lookup_class_account(SQLite::Database& db, const std::optional<std::string>& part_id,
                                                ClassAccountSlot slot);

// The class account for the slot, else the system account `fallback_number` (default: the slot's own fallback).
// Both lookups are always made, so a missing or inactive fallback account fails the call with the "System
// account" message even for a part whose class maps the slot.
std::string class_or_system_account(SQLite::Database& db, const std::optional<std::string>& part_id,
                                    ClassAccountSlot slot);
std::string class_or_system_account(SQLite::Database& db, const std::optional<std::string>& part_id,
                                    ClassAccountSlot slot, const std::string& fallback_number);

// The part's inventory account: its class's, else 1200.
std::string part_inventory_account(SQLite::Database& db, const std::optional<std::string>& part_id);

}  // namespace plixa
