/*
 * Turns a part and a slot into the account id that a posting should use. The class lookup reads
 * the database and answers with an optional, so the choice between class and system account is
 * made in one place, class_or_system_account. The shorter overload and part_inventory_account only
 * fill in its arguments. Nothing is cached, so a changed class mapping applies from the next call.
 */
#include "core/ledger/operational_postings.h"

#include <SQLiteCpp/Statement.h>

namespace plixa {

const char* slot_name(ClassAccountSlot slot) {
  switch (slot) {
    case ClassAccountSlot::Inventory:
      return "inventory";
    case ClassAccountSlot::Revenue:
      return "revenue";
    case ClassAccountSlot::Cos:
      return "cos";
  }
  // Reached only by a value outside the three enumerators; it gives the function a defined result
  // on that path too.
  return "inventory";
}

const char* fallback_account_number(ClassAccountSlot slot) {
  switch (slot) {
    case ClassAccountSlot::Inventory:
      return system_account::kInventory;
    case ClassAccountSlot::Revenue:
      return system_account::kSalesRevenue;
    case ClassAccountSlot::Cos:
      return system_account::kCogsMaterials;
  }
  return system_account::kInventory;
}

std::optional<std::string> lookup_class_account(SQLite::Database& db, const std::optional<std::string>& part_id,
                                                ClassAccountSlot slot) {
  if (!part_id) return std::nullopt;
  // One fixed statement per slot: the column name never comes from outside.
  const char* sql = nullptr;
  switch (slot) {
    case ClassAccountSlot::Inventory:
      // The inner join drops a part without a class, and the filter drops an inactive class, so
      // both give no row.
      sql =
          "SELECT pc.inventory_account_id FROM product_classes pc JOIN parts p ON pc.id = p.product_class_id "
          "WHERE p.id = ?1 AND pc.is_active = 1";
      break;
    case ClassAccountSlot::Revenue:
      sql =
          "SELECT pc.revenue_account_id FROM product_classes pc JOIN parts p ON pc.id = p.product_class_id "
          "WHERE p.id = ?1 AND pc.is_active = 1";
      break;
    case ClassAccountSlot::Cos:
      sql =
          "SELECT pc.cos_account_id FROM product_classes pc JOIN parts p ON pc.id = p.product_class_id "
          "WHERE p.id = ?1 AND pc.is_active = 1";
      break;
  }
  SQLite::Statement st(db, sql);
  st.bind(1, *part_id);
  // The step must come first, since a column can be read only once there is a row. No row and a
  // NULL column both mean that nothing is mapped.
  if (!st.executeStep() || st.getColumn(0).isNull()) return std::nullopt;
  return st.getColumn(0).getString();
}

std::string class_or_system_account(SQLite::Database& db, const std::optional<std::string>& part_id,
                                    ClassAccountSlot slot, const std::string& fallback_number) {
  auto mapped = lookup_class_account(db, part_id, slot);
  // Kept outside the conditional on purpose: moved into its last branch, it would no longer run
  // for mapped parts.
  std::string fallback = lookup_system_account(db, fallback_number);
  return mapped ? *mapped : fallback;
}

std::string class_or_system_account(SQLite::Database& db, const std::optional<std::string>& part_id,
                                    ClassAccountSlot slot) {
  return class_or_system_account(db, part_id, slot, fallback_account_number(slot));
}

std::string part_inventory_account(SQLite::Database& db, const std::optional<std::string>& part_id) {
  return class_or_system_account(db, part_id, ClassAccountSlot::Inventory);
}

}  // namespace plixa
