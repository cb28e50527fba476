/*
 * Values a part's stock in whole cents and posts changes of that value to the journal. The amount
 * is rounded and checked before any account is looked up, and the entry is then written in a
 * single call.
 */
#include "core/ledger/part_postings.h"

#include <cmath>
#include <vector>

#include "core/ledger/operational_postings.h"
#include "core/ledger/posting.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/money.h"

namespace plixa {

double stock_value(double qoh, double avg_cost) { return round_cents(qoh * avg_cost); }

double stock_value_change(double qoh_before, double cost_before, double qoh_after, double cost_after) {
  // At a cost of 0.333, going from 1 to 2 pieces posts 0.67 - 0.33 = 0.34, not 0.33. The outer
  // rounding removes the binary residue of the subtraction.
  return round_cents(stock_value(qoh_after, cost_after) - stock_value(qoh_before, cost_before));
}

void post_inventory_value(SQLite::Database& db, const std::string& part_id, double amount, const std::string& source,
                          const std::string& offset_number) {
  const double v = round_cents(amount);
  if (!std::isfinite(v)) throw Error("Inventory value exceeds supported range");
  if (v == 0.0) return;

  // The class account when the part's active class maps one, else 1200; 1200 must exist either way.
  const std::string inventory = part_inventory_account(db, part_id);
  const std::string offset = lookup_system_account(db, offset_number);
  const char* description =
      source == source_type::kOpeningInventory ? "Opening inventory against owner equity" : "Inventory cost correction";
  // Splits the signed amount into debit and credit, neither of them negative: -7.50 credits
  // inventory and debits the offset by 7.50. Both lines use the same v, so they balance.
  const std::vector<JeLineInput> lines{
      JeLineInput{inventory, std::max(v, 0.0), std::max(-v, 0.0), part_id},
      JeLineInput{offset, std::max(-v, 0.0), std::max(v, 0.0), part_id},
  };
  create_journal_entry(db, today_local(), description, source, new_uuid_v4(), lines);
}

}  // namespace plixa
