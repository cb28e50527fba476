/*
 * Turns each product class command into SQL on product_classes, parts and accounts, with callers
 * seeing account numbers while the table holds account ids. Reads go through one shared query and
 * read_class, which fill a ProductClass in column order. Create and update check the code, resolve
 * account numbers to ids, lay the input over a ClassRow and write it through bind_row, then clear
 * the default mark on other classes if this one carries it. Both do this inside a savepoint
 * committed as the last step, so an error on the way leaves the table as it was.
 */
#include "core/ledger/product_classes.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <string_view>

#include "core/platform/bind.h"
#include "core/platform/row_reading.h"
#include "core/platform/savepoint.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/utf8.h"

namespace plixa {

// Index i stands for the same slot here, in the accounts and account_ids arrays, and in the joins
// a1 to a7 of the class query. A reordering must be made in all of them together, or numbers land
// under the wrong field.
const std::array<const char*, kClassAccountCount> kClassAccountFields = {
    "inventory_account",    "revenue_account",       "cos_account",     "cos_labor_account",
    "cos_overhead_account", "cos_outsource_account", "voucher_account",
};

namespace {

// The stored form of a class's editable fields: account ids, not numbers.
struct ClassRow {
  std::string code;
  std::string description;
  // One id per slot, none where the slot has no account. These come from resolve_accounts or
  // straight from the table, so they can be bound without another lookup.
  std::array<std::optional<std::string>, kClassAccountCount> account_ids;
  std::optional<std::string> default_vendor_id;
  int64_t leadtime_days = 0;
  bool force_resale = false;
  bool block_autopick = false;
  bool non_inventory_default = false;
  std::string inspection_instructions;
  std::string shipping_instructions;
  bool is_default = false;
  bool is_active = true;
};

// The shared class query: 23 values per class, in the order of ProductClass.
constexpr const char* kClassQuery =
    "SELECT pc.id, pc.code, pc.description, "
    "a1.account_number, a2.account_number, a3.account_number, a4.account_number, a5.account_number, "
    "a6.account_number, a7.account_number, "
    "pc.default_vendor_id, v.name, pc.leadtime_days, pc.force_resale, pc.block_autopick, "
    "pc.non_inventory_default, pc.inspection_instructions, pc.shipping_instructions, pc.is_default, pc.is_active, "
    "pc.source_ref, (SELECT COUNT(*) FROM parts p WHERE p.product_class_id = pc.id), "
    "(CASE WHEN pc.inventory_account_id IS NULL THEN 0 ELSE 1 END "
    "+ CASE WHEN pc.revenue_account_id IS NULL THEN 0 ELSE 1 END "
    "+ CASE WHEN pc.cos_account_id IS NULL THEN 0 ELSE 1 END "
    "+ CASE WHEN pc.cos_labor_account_id IS NULL THEN 0 ELSE 1 END "
    "+ CASE WHEN pc.cos_overhead_account_id IS NULL THEN 0 ELSE 1 END "
    "+ CASE WHEN pc.cos_outsource_account_id IS NULL THEN 0 ELSE 1 END "
    "+ CASE WHEN pc.voucher_account_id IS NULL THEN 0 ELSE 1 END) "
    "FROM product_classes pc "
    "LEFT JOIN accounts a1 ON a1.id = pc.inventory_account_id "
    "LEFT JOIN accounts a2 ON a2.id = pc.revenue_account_id "
    "LEFT JOIN accounts a3 ON a3.id = pc.cos_account_id "
    "LEFT JOIN accounts a4 ON a4.id = pc.cos_labor_account_id "
    "LEFT JOIN accounts a5 ON a5.id = pc.cos_overhead_account_id "
    "LEFT JOIN accounts a6 ON a6.id = pc.cos_outsource_account_id "
    "LEFT JOIN accounts a7 ON a7.id = pc.voucher_account_id "
    "LEFT JOIN vendors v ON v.id = pc.default_vendor_id ";

// Accepts a value only if SQLite stored it as an integer. A null, text or real value is refused
// rather than converted, which makes read_class reject the row.
bool read_whole(const SQLite::Column& c, int64_t& out) {
  if (!c.isInteger()) return false;
  out = c.getInt64();
  return true;
}

// Fills the record by position, so the reads must follow the select list of kClassQuery exactly. A
// false result can leave the record half filled, and callers must then not use it.
bool read_class(SQLite::Statement& st, ProductClass& c) {
  int i = 0;
  // Each call moves on by one column. The || and && chains below evaluate left to right and stop
  // at the first failure, which is what keeps value and field in step; passing two col() calls to
  // one function would lose that order.
  auto col = [&]() { return st.getColumn(i++); };
  if (!read_text(col(), c.id) || !read_text(col(), c.code) || !read_text(col(), c.description)) return false;
  for (auto& account : c.accounts)
    if (!read_opt_text(col(), account)) return false;
  return read_opt_text(col(), c.default_vendor_id) && read_opt_text(col(), c.default_vendor_name) &&
         read_whole(col(), c.leadtime_days) && read_flag(col(), c.force_resale) && read_flag(col(), c.block_autopick) &&
         read_flag(col(), c.non_inventory_default) && read_text(col(), c.inspection_instructions) &&
         read_text(col(), c.shipping_instructions) && read_flag(col(), c.is_default) && read_flag(col(), c.is_active) &&
         read_opt_text(col(), c.source_ref) && read_whole(col(), c.part_count) && read_whole(col(), c.mapped_slots);
}

// The record is created anew for each row, so values from a rejected row cannot leak into the next
// one. Only the stepping and reading are covered by the catch: an error while preparing the
// statement arises in the caller and passes through.
std::vector<ProductClass> read_classes(SQLite::Statement& st) {
  std::vector<ProductClass> out;
  try {
    while (st.executeStep()) {
      ProductClass c;
      if (read_class(st, c)) out.push_back(std::move(c));
    }
  } catch (const SQLite::Exception&) {
    // A failure while stepping ends the list with what was read.
  }
  return out;
}

// Create and update both compare and store the trimmed result, so "  RAW  " collides with an
// existing "RAW". Letter case is kept, which leaves "raw" a different code.
std::string checked_code(const std::string& code) {
  std::string trimmed = trim_unicode_space(code);
  if (trimmed.empty()) throw Error("Product class code is required");
  return trimmed;
}

// The sent account numbers as ids, in slot order; the first unknown number ends the command.
std::array<std::optional<std::string>, kClassAccountCount> resolve_accounts(SQLite::Database& db,
                                                                            const ProductClassInput& input) {
  std::array<std::optional<std::string>, kClassAccountCount> ids;
  // An empty id here has two sources: a slot that was not sent, and one sent as null or blank.
  // apply_input tells them apart by looking at the sent flag again.
  for (size_t i = 0; i < kClassAccountCount; ++i)
    if (input.accounts[i].sent) ids[i] = resolve_account_number(db, input.accounts[i].value);
  return ids;
}

// Takes the fields of `input` into `row`: every field when `all`, else only those sent.
void apply_input(const ProductClassInput& input, const std::array<std::optional<std::string>, kClassAccountCount>& ids,
                 bool all, ClassRow& row) {
  // With `all` set, an unsent field still hands over its value, which is the default held in
  // ProductClassInput: true for is_active, false for is_default.
  auto take = [all](const auto& field, auto& target) {
    if (all || field.sent) target = field.value;
  };
  take(input.description, row.description);
  // The slots bypass `take` because the input holds account numbers while the row needs the ids
  // resolved from them. A slot sent as blank has an empty id and so clears the mapping.
  for (size_t i = 0; i < kClassAccountCount; ++i)
    if (all || input.accounts[i].sent) row.account_ids[i] = ids[i];
  take(input.default_vendor_id, row.default_vendor_id);
  take(input.leadtime_days, row.leadtime_days);
  take(input.force_resale, row.force_resale);
  take(input.block_autopick, row.block_autopick);
  take(input.non_inventory_default, row.non_inventory_default);
  take(input.inspection_instructions, row.inspection_instructions);
  take(input.shipping_instructions, row.shipping_instructions);
  take(input.is_default, row.is_default);
  take(input.is_active, row.is_active);
}

// Gives update the full stored row to lay the sent fields over, or none when the id is unknown.
// Unlike the listing, SQLite errors are not caught here, so an update stops instead of writing
// back a partly read row.
std::optional<ClassRow> load_row(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db,
                       "SELECT code, description, inventory_account_id, revenue_account_id, cos_account_id, "
                       "cos_labor_account_id, cos_overhead_account_id, cos_outsource_account_id, voucher_account_id, "
                       "default_vendor_id, leadtime_days, force_resale, block_autopick, non_inventory_default, "
                       "inspection_instructions, shipping_instructions, is_default, is_active "
                       "FROM product_classes WHERE id = ?1");
  st.bind(1, id);
  if (!st.executeStep()) return std::nullopt;
  ClassRow row;
  int i = 0;
  row.code = st.getColumn(i++).getString();
  row.description = st.getColumn(i++).getString();
  // The seven account columns stand together in the select list in slot order, so the loop takes
  // columns 2 to 8 and the vendor id follows at 9.
  for (auto& account : row.account_ids) account = opt_column(st.getColumn(i++));
  row.default_vendor_id = opt_column(st.getColumn(i++));
  row.leadtime_days = st.getColumn(i++).getInt64();
  row.force_resale = st.getColumn(i++).getInt64() != 0;
  row.block_autopick = st.getColumn(i++).getInt64() != 0;
  row.non_inventory_default = st.getColumn(i++).getInt64() != 0;
  row.inspection_instructions = st.getColumn(i++).getString();
  row.shipping_instructions = st.getColumn(i++).getString();
  row.is_default = st.getColumn(i++).getInt64() != 0;
  row.is_active = st.getColumn(i++).getInt64() != 0;
  return row;
}

// Binds code .. is_active (17 values) from ?first on, in the column order of the table.
void bind_row(SQLite::Statement& st, int first, const ClassRow& row) {
  int i = first;
  st.bind(i++, row.code);
  st.bind(i++, row.description);
  for (const auto& account : row.account_ids) bind_opt(st, i++, account);
  bind_opt(st, i++, row.default_vendor_id);
  st.bind(i++, row.leadtime_days);
  st.bind(i++, row.force_resale ? 1 : 0);
  st.bind(i++, row.block_autopick ? 1 : 0);
  st.bind(i++, row.non_inventory_default ? 1 : 0);
  st.bind(i++, row.inspection_instructions);
  st.bind(i++, row.shipping_instructions);
  st.bind(i++, row.is_default ? 1 : 0);
  st.bind(i++, row.is_active ? 1 : 0);
}

// At most one class is the default.
void clear_other_default_classes(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db, "UPDATE product_classes SET is_default = 0 WHERE id <> ?1 AND is_default = 1");
  st.bind(1, id);
  st.exec();
}

// Being noreturn, it can end a branch without a return after it, and callers may use the value
// they have just checked.
[[noreturn]] void class_not_found(const std::string& id) { throw Error(fmt::format("Product class {} not found", id)); }

// Meant for COUNT(*) queries: these yield exactly one row even when nothing matches, so the result
// of the step needs no check. `param` goes to ?1 and must be given when the SQL has that
// placeholder.
int64_t count_of(SQLite::Database& db, const char* sql, const std::optional<std::string>& param = std::nullopt) {
  SQLite::Statement st(db, sql);
  if (param) st.bind(1, *param);
  st.executeStep();
  return st.getColumn(0).getInt64();
}

}  // namespace

std::vector<ProductClass> list_product_classes(SQLite::Database& db, bool include_inactive) {
  SQLite::Statement st(db, std::string(kClassQuery) +
                               (include_inactive ? "ORDER BY pc.code" : "WHERE pc.is_active = 1 ORDER BY pc.code"));
  return read_classes(st);
}

// Missing id, a row that read_class refuses and an SQLite error while stepping all end in the same
// not-found message, so the caller gets either a fully read record or an Error.
ProductClass get_product_class(SQLite::Database& db, const std::string& id) {
  SQLite::Statement st(db, std::string(kClassQuery) + "WHERE pc.id = ?1");
  st.bind(1, id);
  ProductClass c;
  bool found = false;
  try {
    found = st.executeStep() && read_class(st, c);
  } catch (const SQLite::Exception&) {
  }
  if (!found) class_not_found(id);
  return c;
}

// For " 1200 " it looks up "1200" and returns that account's id. None and blank both return none
// before the table is touched, and the error message shows the trimmed number.
std::optional<std::string> resolve_account_number(SQLite::Database& db, const std::optional<std::string>& number) {
  if (!number) return std::nullopt;
  std::string trimmed = trim_unicode_space(*number);
  if (trimmed.empty()) return std::nullopt;
  SQLite::Statement st(db, "SELECT id FROM accounts WHERE account_number = ?1");
  st.bind(1, trimmed);
  if (!st.executeStep()) throw Error(fmt::format("Account number '{}' not found in the chart of accounts", trimmed));
  return st.getColumn(0).getString();
}

// The code is checked before the savepoint opens, as that needs no database. The duplicate check,
// the account lookups, the insert and the clearing of the old default then share the savepoint and
// stand or fall together.
std::string create_product_class(SQLite::Database& db, const ProductClassInput& input) {
  std::string code = checked_code(input.code);
  SavepointGuard sp(db);
  if (count_of(db, "SELECT COUNT(*) FROM product_classes WHERE code = ?1", code) > 0)
    throw Error(fmt::format("Product class '{}' already exists", code));
  std::string id = new_uuid_v4();
  ClassRow row;
  row.code = code;
  // Passing true takes the values of unsent fields too, so the ClassRow ends up the same whatever
  // it held before, apart from the code set above.
  apply_input(input, resolve_accounts(db, input), true, row);

  SQLite::Statement st(db,
                       "INSERT INTO product_classes (id, code, description, inventory_account_id, revenue_account_id, "
                       "cos_account_id, cos_labor_account_id, cos_overhead_account_id, cos_outsource_account_id, "
                       "voucher_account_id, default_vendor_id, leadtime_days, force_resale, block_autopick, "
                       "non_inventory_default, inspection_instructions, shipping_instructions, is_default, "
                       "is_active, source_ref) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
                       "?19, ?20)");
  st.bind(1, id);
  bind_row(st, 2, row);
  bind_opt(st, 20, input.source_ref);
  st.exec();
  // Follows the insert because the new row has to exist before the others give up the mark. Two
  // classes may carry it for a moment, but only inside the savepoint.
  if (row.is_default) clear_other_default_classes(db, id);
  sp.commit();
  return id;
}

void update_product_class(SQLite::Database& db, const std::string& id, const ProductClassInput& input) {
  std::string code = checked_code(input.code);
  SavepointGuard sp(db);
  // Leaving out the class's own id lets it be saved again under the code it already has.
  SQLite::Statement taken(db, "SELECT COUNT(*) FROM product_classes WHERE code = ?1 AND id <> ?2");
  taken.bind(1, code);
  taken.bind(2, id);
  taken.executeStep();
  if (taken.getColumn(0).getInt64() > 0) throw Error(fmt::format("Another product class already uses code '{}'", code));
  auto ids = resolve_accounts(db, input);

  auto row = load_row(db, id);
  if (!row) class_not_found(id);
  row->code = code;
  apply_input(input, ids, false, *row);

  SQLite::Statement st(db,
                       "UPDATE product_classes SET code = ?2, description = ?3, inventory_account_id = ?4, "
                       "revenue_account_id = ?5, cos_account_id = ?6, cos_labor_account_id = ?7, "
                       "cos_overhead_account_id = ?8, cos_outsource_account_id = ?9, voucher_account_id = ?10, "
                       "default_vendor_id = ?11, leadtime_days = ?12, force_resale = ?13, block_autopick = ?14, "
                       "non_inventory_default = ?15, inspection_instructions = ?16, shipping_instructions = ?17, "
                       "is_default = ?18, is_active = ?19, updated_at = datetime('now') WHERE id = ?1");
  st.bind(1, id);
  bind_row(st, 2, *row);
  if (st.exec() == 0) class_not_found(id);
  // Looks at the merged row, not the input: updating the default class without sending is_default
  // runs the clearing again, which then normally finds nothing to change.
  if (row->is_default) clear_other_default_classes(db, id);
  sp.commit();
}

// The part count decides the outcome, and inactive parts are counted too. Calling it again on a
// class that still has parts deactivates it once more and returns the same text.
std::string delete_product_class(SQLite::Database& db, const std::string& id) {
  int64_t parts = count_of(db, "SELECT COUNT(*) FROM parts WHERE product_class_id = ?1", id);
  if (parts > 0) {
    // Parts keep their class: it stops mapping their accounts until it is active again.
    SQLite::Statement st(db, "UPDATE product_classes SET is_active = 0, updated_at = datetime('now') WHERE id = ?1");
    st.bind(1, id);
    st.exec();
    return fmt::format("Deactivated \u2014 {} part(s) still reference this class", parts);
  }
  SQLite::Statement st(db, "DELETE FROM product_classes WHERE id = ?1");
  st.bind(1, id);
  // The delete itself tells whether the class existed: no row removed means an unknown id.
  if (st.exec() == 0) class_not_found(id);
  return "Deleted";
}

// The class is checked first, so an unknown class is an error even with an empty part list. The
// part ids are not checked: one that matches no row adds nothing to the result.
int64_t assign_parts_to_class(SQLite::Database& db, const std::vector<std::string>& part_ids,
                              const std::optional<std::string>& class_id) {
  if (class_id && count_of(db, "SELECT COUNT(*) FROM product_classes WHERE id = ?1", *class_id) == 0)
    class_not_found(*class_id);
  SavepointGuard sp(db);
  SQLite::Statement st(db, "UPDATE parts SET product_class_id = ?2, updated_at = datetime('now') WHERE id = ?1");
  int64_t changed = 0;
  for (const std::string& part_id : part_ids) {
    // SQLite refuses new bindings on a statement that has been stepped until it is reset, so the
    // reset has to come before both binds.
    st.reset();
    st.bind(1, part_id);
    bind_opt(st, 2, class_id);
    // Counts rows updated, not distinct parts: {p1, p1} gives 2, and a part already in the class
    // counts as well.
    changed += st.exec();
  }
  sp.commit();
  return changed;
}

std::pair<int64_t, int64_t> backfill_classes_from_category(SQLite::Database& db) {
  // Oldest class first, so of two codes that match alike the first one created wins.
  std::vector<std::pair<std::string, std::string>> classes;
  {
    // rowid settles the order of classes that share a created_at. The list is read completely and
    // its statement closed before the updates begin.
    SQLite::Statement st(db, "SELECT id, code FROM product_classes WHERE is_active = 1 ORDER BY created_at, rowid");
    while (st.executeStep()) {
      std::string id, code;
      if (read_text(st.getColumn(0), id) && read_text(st.getColumn(1), code)) classes.emplace_back(id, code);
    }
  }
  SavepointGuard sp(db);
  // Asking for a null class lets an earlier match stand, since later classes no longer see that
  // part. Both sides are upper-cased and stripped of spaces, so " widgets " meets code "WIDGETS",
  // while a leading tab stays and prevents the match.
  SQLite::Statement st(db,
                       "UPDATE parts SET product_class_id = ?1, updated_at = datetime('now') "
                       "WHERE product_class_id IS NULL AND TRIM(UPPER(COALESCE(category,''))) = TRIM(UPPER(?2))");
  int64_t parts = 0, used = 0;
  for (const auto& [id, code] : classes) {
    st.reset();
    st.bind(1, id);
    st.bind(2, code);
    int changed = st.exec();
    parts += changed;
    if (changed > 0) ++used;
  }
  sp.commit();
  return {parts, used};
}

// Each listed class falls into exactly one of three groups, which therefore add up to
// total_classes. With seven slots, 7 is full, 1 to 6 partial and 0 unmapped.
ClassMappingCoverage get_class_mapping_coverage(SQLite::Database& db) {
  ClassMappingCoverage c;
  for (const ProductClass& pc : list_product_classes(db, false)) {
    ++c.total_classes;
    if (pc.mapped_slots == static_cast<int64_t>(kClassAccountCount))
      ++c.fully_mapped;
    else if (pc.mapped_slots > 0)
      ++c.partially_mapped;
    else
      ++c.unmapped;
  }
  // Both part figures include inactive parts, and a part in an inactive class counts as classified
  // although that class is missing from total_classes.
  c.unclassified_parts = count_of(db, "SELECT COUNT(*) FROM parts WHERE product_class_id IS NULL");
  c.total_parts = count_of(db, "SELECT COUNT(*) FROM parts");
  return c;
}

}  // namespace plixa
