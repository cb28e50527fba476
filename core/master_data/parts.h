// Parts: numbered "P-1001" onward, deactivated rather than deleted, every change audited. Opening stock and
// changes of average cost are posted to the ledger with the part (part_postings.h); the quantity on hand is
// changed afterwards only by the stock-moving operations (inventory.h and the documents).
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

#include "core/platform/mutation_receipts.h"

#include "core/master_data/master_rows.h"

namespace plixa {

// Every field optional; fields in their declared order (the order of the receipt payload).
struct CreatePart {
  std::optional<std::string> description;
  std::optional<std::string> category;
  std::optional<std::string> uom;  // 'EA' when not given
  std::optional<double> avg_cost;
  std::optional<double> list_price;
  std::optional<double> qoh;
  std::optional<double> reorder_point;
  std::optional<std::string> preferred_vendor_id;
  std::optional<std::string> barcode;
};

// Fields not given keep their stored value. The preferred vendor and the barcode are cleared only when sent as
// null. A given `qoh` must equal the stored one.
struct UpdatePart {
  std::string id;
  std::optional<std::string> description;
  std::optional<std::string> category;
  std::optional<std::string> uom;
  std::optional<double> avg_cost;
  std::optional<double> list_price;
  std::optional<double> qoh;
  std::optional<double> reorder_point;
  TextEdit preferred_vendor_id;
  TextEdit barcode;
};

struct PartCreated {
  std::string id;
  std::string part_number;
};

// The one way parts are made (commands, imports, chains, seeding). The number, the row, the audit row and the
// opening entry (qoh × avg_cost, 1200 against 3100 Owner Equity) stand or fall together. Errors: "Part
// quantities, costs, and prices must be finite and nonnegative", "Unit of measure cannot be blank", the
// posting's messages, the database's (an unknown preferred vendor).
PartCreated create_part(SQLite::Database& db, const CreatePart& input,
                        const std::optional<std::string>& user_id = std::nullopt);

// create_part in its two halves, as check_new_customer and write_new_customer (customers.h).
void check_new_part(const CreatePart& input);
PartCreated write_new_part(SQLite::Database& db, const CreatePart& input, const std::string& number,
                           const std::optional<std::string>& user_id);

// Changes what is given; a new average cost revalues the stock on hand against 5100. Errors: the number and
// unit messages, "Part not found", "Use Adjust Inventory to change stock quantities with an audit trail",
// "Cannot relabel units on stocked or referenced parts. ...", the posting's messages.
void update_part(SQLite::Database& db, const UpdatePart& input,
                 const std::optional<std::string>& user_id = std::nullopt);

// The commands' form: the same operations behind a request key, filed under the command's name.
PartCreated create_part_once(SQLite::Database& db, const CreatePart& input, const RequestKey& request_key,
                             const std::optional<std::string>& user_id = std::nullopt);
void update_part_once(SQLite::Database& db, const UpdatePart& input, const RequestKey& request_key,
                      const std::optional<std::string>& user_id = std::nullopt);

// Deactivation (again, for an inactive one). Error("Part not found") for an unknown id.
void delete_part(SQLite::Database& db, const std::string& id, const std::optional<std::string>& user_id = std::nullopt);

// Whether anything was ever recorded in the part's unit: stock movements, lots, BOMs (as component, substitute
// or output), work orders, purchasing units, purchase-order, sales-order, quote, invoice and return lines.
bool part_is_referenced(SQLite::Database& db, const std::string& part_id);

}  // namespace plixa
