// The money side of editing a part: opening stock and cost changes become one two-line journal entry at once.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

// The value of a part's stock as the books carry it: quantity times average cost, in whole cents. The postings
// below keep the ledger's inventory equal to the sum of these values.
double stock_value(double qoh, double avg_cost);

// What a stock movement or cost change posts to the inventory account: the part's stock value after it less its
// value before it, each rounded to cents first (never the rounded value of the moved quantity alone, which drifts
// from the stock value by a cent per movement). Positive raises the inventory.
double stock_value_change(double qoh_before, double cost_before, double qoh_after, double cost_after);

// Posts a signed change of stock value (positive raises the inventory) against the account `offset_number`,
// dated today (local): line 1 the part's inventory account (its active class's, else 1200), line 2 the offset,
// both memos the part id; description "Opening inventory against owner equity" for "opening_inventory", else
// "Inventory cost correction"; a new source id for every posting. The amount is rounded to cents first; zero
// posts nothing and looks nothing up. Errors: "Inventory value exceeds supported range", the engine's messages
// (missing system accounts, a locked period, an inactive class account). Runs in the caller's savepoint.
void post_inventory_value(SQLite::Database& db, const std::string& part_id, double amount,
                          const std::string& source_type, const std::string& offset_number);

}  // namespace plixa
