/*
 * Turns business documents into journal entries. Each posting function works out the amount and
 * the accounts, builds debit and credit lines, asks posting_day for a day and description that get
 * round a locked month, and hands everything to create_journal_entry with a source type and id.
 * Accounts come from the resolved system set or from a part's product class, and the tally passed
 * along counts how those choices fell out. Purchase receipts also read back what earlier entries
 * credited, so that only the difference is posted.
 */
#include "core/ledger/gl_postings.h"

#include <SQLiteCpp/Statement.h>

#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "core/platform/bind.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/money.h"

namespace plixa {

namespace {

JeLineInput debit(const std::string& account, double amount, const std::string& memo) {
  return JeLineInput{account, amount, 0.0, memo};
}
JeLineInput credit(const std::string& account, double amount, const std::string& memo) {
  return JeLineInput{account, 0.0, amount, memo};
}
// A debit when `as_debit`, else a credit.
JeLineInput side(bool as_debit, const std::string& account, double amount, const std::string& memo) {
  // Callers put the direction in the flag and pass the size of the amount, so a reversed document
  // swaps sides instead of carrying negative figures.
  return as_debit ? debit(account, amount, memo) : credit(account, amount, memo);
}

}  // namespace

GlSystemAccounts resolve_gl_system_accounts(SQLite::Database& db) {
  namespace n = system_account;
  GlSystemAccounts a;
  a.receivable = lookup_system_account(db, n::kAccountsReceivable);
  a.cash = lookup_system_account(db, n::kCash);
  a.inventory = lookup_system_account(db, n::kInventory);
  a.revenue = lookup_system_account(db, n::kSalesRevenue);
  a.payable = lookup_system_account(db, n::kAccountsPayable);
  a.goods_received = lookup_system_account(db, n::kGoodsReceivedNotInvoiced);
  a.cogs_materials = lookup_system_account(db, n::kCogsMaterials);
  a.other_expenses = lookup_system_account(db, n::kOtherExpenses);
  a.sales_tax = lookup_system_account(db, n::kSalesTaxPayable);
  return a;
}

void AccountChoiceTally::add(const AccountChoiceTally& other) {
  class_mapped += other.class_mapped;
  fallback += other.fallback;
  // A slot that this tally has not seen yet starts at zero when it is first indexed, so slots
  // found only in `other` are carried over.
  for (const auto& [slot, count] : other.fallback_by_slot) fallback_by_slot[slot] += count;
}

// Each completed call raises exactly one of the two totals, so call it once per choice that ends
// up in an entry, and only after deciding that the entry or line is wanted.
std::string counted_account_choice(SQLite::Database& db, const std::optional<std::string>& part_id,
                                   ClassAccountSlot slot, const std::string& fallback_account,
                                   AccountChoiceTally& tally) {
  if (auto mapped = lookup_class_account(db, part_id, slot)) {
    ++tally.class_mapped;
    return *mapped;
  }
  ++tally.fallback;
  ++tally.fallback_by_slot[slot_name(slot)];
  return fallback_account;
}

bool has_entry_for_source(SQLite::Database& db, const std::string& source_type, const std::string& source_id) {
  SQLite::Statement st(db, "SELECT COUNT(*) FROM journal_entries WHERE source_type = ?1 AND source_id = ?2");
  st.bind(1, source_type);
  st.bind(2, source_id);
  // COUNT without grouping yields one row even when nothing matches, so the result of the step
  // needs no check.
  st.executeStep();
  return st.getColumn(0).getInt64() > 0;
}

// When no "T" is found, the npos result makes substr keep the whole text. "2026-09-28T10:00:00"
// becomes "2026-09-28", while a timestamp with a space before its time stays whole.
std::string document_day(const std::string& timestamp) { return timestamp.substr(0, timestamp.find('T')); }

PostingDay posting_day(SQLite::Database& db, const std::string& own_day, const std::string& description) {
  // Cut at a blank as well as at "T", because document_day leaves a time after a blank in place.
  // Only the lock check and the added description use this shortened text; an open month returns
  // own_day as it came.
  const std::string date = own_day.substr(0, own_day.find_first_of("T "));
  int year = 0, month = 0, day = 0;
  // The order matters: year and month are only looked up once the date has parsed.
  if (!parse_date(date, year, month, day) || !is_period_locked(db, year, month)) return {own_day, description};
  const std::string locked = fmt::format("{:04}-{:02}", year, month);
  // Month by month to the first open one; "YYYY-MM-DD" texts compare as dates.
  const std::string today = today_local();
  int y = year, m = month;
  for (;;) {
    if (++m > 12) m = 1, ++y;
    const std::string first = fmt::format("{:04}-{:02}-01", y, m);
    // With 2026-09 and 2026-10 locked and today 2026-11-05, a document of 2026-09-28 passes
    // October and lands on 2026-11-01 if November is open. Were today 2026-10-20, 2026-11-01 would
    // lie ahead and the error would name 2026-09. The year limit is tested separately because
    // "10000-01-01" sorts before "2026-11-05" as text, so the comparison with today would not end
    // the loop.
    if (y > 9999 || first > today) throw Error("Accounting period " + locked + " is locked");
    if (!is_period_locked(db, y, m)) return {first, fmt::format("{} (dated {}, {} locked)", description, date, locked)};
  }
}

// ---------------------------------------------------------------- sales and receivables

PostedEntry post_invoice_entry(SQLite::Database& db, const InvoiceToPost& inv, const GlSystemAccounts& accounts,
                               AccountChoiceTally& tally) {
  // Without tax, revenue has to equal the receivable, so it comes from the total: subtotal 100 and
  // total 95 give 95. With tax it comes from the subtotal: 100 plus tax of 8 stands against a
  // receivable of 108.
  const double revenue_total = round_cents(!is_settled(inv.tax) ? std::fabs(inv.subtotal) : std::fabs(inv.total));

  const bool credit_memo = inv.total < 0;
  // Revenue by account id, counted in the direction of the document: a line that runs against it (a discount on
  // an invoice) is negative here and lands on the other side of its account. std::map keeps the ids in ascending
  // byte order, the order of the revenue lines.
  std::map<std::string, double> revenue;
  double lines_sum = 0.0;
  SQLite::Statement lines(db, "SELECT part_id, line_total FROM invoice_lines WHERE invoice_id = ?1");
  lines.bind(1, inv.id);
  while (lines.executeStep()) {
    const double line_total = lines.getColumn(1).isNull() ? 0.0 : lines.getColumn(1).getDouble();
    // Skipped before an account is chosen, so lines worth nothing, including those with a NULL
    // total, do not count in the tally.
    if (is_settled(line_total)) continue;
    const std::string account =
        counted_account_choice(db, opt_column(lines.getColumn(0)), ClassAccountSlot::Revenue, accounts.revenue, tally);
    // A credit memo's lines are turned round: -50 on a memo counts as 50 in the memo's own
    // direction.
    const double amount = round_cents(credit_memo ? -line_total : line_total);
    revenue[account] += amount;
    // Rounded at every step so that binary fractions do not build up and appear as a residue.
    lines_sum = round_cents(lines_sum + amount);
  }
  // What the lines do not account for (discounts, rounding, an invoice without lines) goes to sales revenue.
  const double residue = round_cents(revenue_total - lines_sum);
  if (!is_settled(residue)) revenue[accounts.revenue] += residue;
  // Lines that cancel each other out on one account would otherwise leave an entry line of zero.
  std::erase_if(revenue, [](const auto& kv) { return is_settled(kv.second); });
  // Reached when revenue nets to nothing, as on a zero invoice without lines; the receivable then
  // still gets a revenue line beside it.
  if (revenue.empty()) revenue[accounts.revenue] = revenue_total;

  const std::string& memo = inv.invoice_number;
  std::vector<JeLineInput> je;
  je.push_back(side(!credit_memo, accounts.receivable, round_cents(std::fabs(inv.total)), memo));
  // On an invoice a positive amount is credited and a negative one debited. On a credit memo both
  // turn round: true == true makes the positive amount a debit.
  for (const auto& [account, amount] : revenue)
    je.push_back(side(credit_memo == (amount >= 0), account, round_cents(std::fabs(amount)), memo));
  if (!is_settled(inv.tax)) je.push_back(side(credit_memo, accounts.sales_tax, round_cents(std::fabs(inv.tax)), memo));

  const PostingDay on = posting_day(db, document_day(inv.created_at),
                                    std::string(credit_memo ? "Credit memo " : "Invoice ") + inv.invoice_number);
  return create_journal_entry(db, on.day, on.description, std::string(source_type::kInvoice), inv.id, je);
}

std::optional<PostedEntry> post_invoice_payment_entry(SQLite::Database& db, const InvoicePaymentToPost& p,
                                                      const GlSystemAccounts& accounts) {
  if (is_settled(p.amount)) return std::nullopt;
  const double amount = round_cents(std::fabs(p.amount));
  const bool received = p.amount >= 0;
  const std::string& memo = p.invoice_number;
  // Money received debits cash and credits the receivable; a negative amount swaps both sides, so
  // the entry balances either way.
  std::vector<JeLineInput> je{side(received, accounts.cash, amount, memo),
                              side(!received, accounts.receivable, amount, memo)};
  const PostingDay on =
      posting_day(db, p.payment_date, std::string(received ? "Payment on " : "Credit applied on ") + p.invoice_number);
  return create_journal_entry(db, on.day, on.description, std::string(source_type::kInvoicePayment), p.id, je);
}

// ---------------------------------------------------------------- purchasing and payables

PostedEntry post_vendor_bill_entry(SQLite::Database& db, const VendorBillToPost& bill,
                                   const GlSystemAccounts& accounts) {
  // With a purchase order, this debit offsets the credit that post_po_line_receipt_entry made on
  // the same account when the goods arrived.
  const std::string& expense = bill.po_id ? accounts.goods_received : accounts.other_expenses;
  std::vector<JeLineInput> je{debit(expense, bill.amount, bill.bill_number),
                              credit(accounts.payable, bill.amount, bill.bill_number)};
  const PostingDay on = posting_day(db, document_day(bill.created_at), "Vendor bill " + bill.bill_number);
  return create_journal_entry(db, on.day, on.description, std::string(source_type::kVendorBill), bill.id, je);
}

PostedEntry post_bill_payment_entry(SQLite::Database& db, const BillPaymentToPost& p,
                                    const GlSystemAccounts& accounts) {
  // Takes back out of payables what post_vendor_bill_entry credited there.
  std::vector<JeLineInput> je{debit(accounts.payable, p.amount, p.bill_number),
                              credit(accounts.cash, p.amount, p.bill_number)};
  const PostingDay on = posting_day(db, p.payment_date, "Payment on " + p.bill_number);
  return create_journal_entry(db, on.day, on.description, std::string(source_type::kBillPayment), p.id, je);
}

// The query tries two sources in turn. A NULL part matches every receipt of the order, and only
// then does the CASE supply the order's updated_at; for a line with a part the CASE yields NULL.
// If both come up empty, the result is NULL and the fallback is used.
std::string po_line_received_day(SQLite::Database& db, const std::string& po_id,
                                 const std::optional<std::string>& part_id, const std::string& fallback) {
  // A line without a part moves no stock: it takes the day of the order's latest stock receipt, so that freight
  // received with the goods is dated with them, else the day the order was last touched (a receipt of such lines
  // alone moves only that).
  SQLite::Statement st(db,
                       "SELECT COALESCE((SELECT MAX(created_at) FROM inventory_adjustments WHERE adj_type = 'receipt' "
                       "AND reason = 'PO receipt' AND reference = ?1 AND (?2 IS NULL OR part_id = ?2)), "
                       "CASE WHEN ?2 IS NULL THEN (SELECT updated_at FROM native_purchase_orders WHERE id = ?1) END)");
  st.bind(1, po_id);
  bind_opt(st, 2, part_id);
  if (st.executeStep() && !st.getColumn(0).isNull()) return document_day(st.getColumn(0).getString());
  return document_day(fallback);
}

double po_line_credited_so_far(SQLite::Database& db, const std::string& line_id) {
  // "{id}@..." as a range of the source index: every text that begins with id + "@" sorts in [id + "@", id + "A").
  SQLite::Statement st(db,
                       "SELECT COALESCE(SUM(l.credit - l.debit), 0) FROM journal_entries j "
                       "JOIN journal_entry_lines l ON l.journal_entry_id = j.id "
                       "JOIN accounts a ON a.id = l.account_id "
                       "WHERE j.source_type = ?1 AND (j.source_id = ?2 OR (j.source_id >= ?2 || '@' "
                       "AND j.source_id < ?2 || 'A')) AND a.account_number = ?3");
  st.bind(1, source_type::kPoReceipt);
  st.bind(2, line_id);
  // Matched by account number through the join, not by the account id that the posting functions
  // use.
  st.bind(3, system_account::kGoodsReceivedNotInvoiced);
  st.executeStep();
  return st.getColumn(0).getDouble();
}

std::optional<PostedEntry> post_po_line_receipt_entry(SQLite::Database& db, const PoLineReceiptToPost& r,
                                                      const GlSystemAccounts& accounts, AccountChoiceTally& tally) {
  // received_value is cumulative. At 120 received and 50 already credited, 70 is posted; running
  // it again finds 120 credited and posts nothing.
  const double growth = round_cents(r.received_value - po_line_credited_so_far(db, r.line_id));
  // Written as a negated test so that a NaN growth is turned away too, as it compares false.
  // Returning here also keeps the skipped line out of the tally.
  if (!(growth > 0)) return std::nullopt;  // credited beyond its value after a correction: left alone
  // Goods go to the part's inventory account; a line without a part (freight, a service) is an expense.
  const std::string debited =
      r.part_id ? counted_account_choice(db, r.part_id, ClassAccountSlot::Inventory, accounts.inventory, tally)
                : accounts.other_expenses;
  std::vector<JeLineInput> je{debit(debited, growth, r.po_number),
                              credit(accounts.goods_received, growth, r.po_number)};
  const PostingDay on = posting_day(db, r.received_on, "PO receipt " + r.po_number);
  return create_journal_entry(db, on.day, on.description, std::string(source_type::kPoReceipt),
                              r.line_id + "@" + format_2dp(r.received_value), je);
}

// ---------------------------------------------------------------- stock

std::optional<PostedEntry> post_stock_issue_entry(SQLite::Database& db, const StockIssueToPost& issue,
                                                  const GlSystemAccounts& accounts, AccountChoiceTally& tally) {
  // The delta is negative for an issue, so its size is taken: -3 at 2.50 gives 7.50.
  const double amount = round_cents(std::fabs(issue.qty_delta) * issue.unit_cost);
  // Decided before any account is chosen, so an issue without a usable value leaves the tally
  // untouched.
  if (std::isnan(amount) || is_settled(amount)) return std::nullopt;
  std::string debit_account;
  if (issue.production_output_id) {
    // Material issued into a produced part: that part's inventory; not one of the counted choices.
    auto mapped = lookup_class_account(db, issue.production_output_id, ClassAccountSlot::Inventory);
    // Looked up directly rather than through counted_account_choice, with the same fallback but
    // without touching the tally.
    debit_account = mapped ? *mapped : accounts.inventory;
  } else {
    debit_account = counted_account_choice(db, issue.part_id, ClassAccountSlot::Cos, accounts.cogs_materials, tally);
  }
  // Counted in both cases, so an ordinary issue adds two choices to the tally and an issue into
  // production adds one.
  const std::string credit_account =
      counted_account_choice(db, issue.part_id, ClassAccountSlot::Inventory, accounts.inventory, tally);
  std::vector<JeLineInput> je{debit(debit_account, amount, issue.part_number),
                              credit(credit_account, amount, issue.part_number)};
  const PostingDay on = posting_day(db, document_day(issue.created_at), "Inventory issue " + issue.part_number);
  return create_journal_entry(db, on.day, on.description, std::string(source_type::kInventoryIssue),
                              issue.adjustment_id, je);
}

}  // namespace plixa
