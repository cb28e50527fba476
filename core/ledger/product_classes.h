// Product classes: groups of parts for the ledger. A class maps up to seven accounts (by account number at the
// edges, by account id in the table) and carries purchasing and handling defaults that only these commands read.
// Parts point at one class or none; the postings find a part's accounts through operational_postings.h.
#pragma once
#include <SQLiteCpp/Database.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plixa {

// The seven account slots, in the order of the table's columns and of the records' fields.
inline constexpr size_t kClassAccountCount = 7;
extern const std::array<const char*, kClassAccountCount> kClassAccountFields;  // "inventory_account", ...

struct ProductClass {
  std::string id;
  std::string code;
  std::string description;
  std::array<std::optional<std::string>, kClassAccountCount> accounts;  // account numbers, none when not mapped
  std::optional<std::string> default_vendor_id;
  std::optional<std::string> default_vendor_name;
  int64_t leadtime_days = 0;
  bool force_resale = false;
  bool block_autopick = false;
  bool non_inventory_default = false;
  std::string inspection_instructions;
  std::string shipping_instructions;
  bool is_default = false;
  bool is_active = true;
  std::optional<std::string> source_ref;
  int64_t part_count = 0;
  int64_t mapped_slots = 0;
};

// One field of a class input: whether the caller sent it (null included), and its value, which is the field's
// default when it was not sent or sent as null. A create takes every value; an update changes only what was sent.
template <typename T>
struct SentField {
  bool sent = false;
  T value{};
};

struct ProductClassInput {
  std::string code;
  SentField<std::string> description;
  std::array<SentField<std::optional<std::string>>, kClassAccountCount> accounts;  // account numbers
  SentField<std::optional<std::string>> default_vendor_id;
  SentField<int64_t> leadtime_days;
  SentField<bool> force_resale;
  SentField<bool> block_autopick;
  SentField<bool> non_inventory_default;
  SentField<std::string> inspection_instructions;
  SentField<std::string> shipping_instructions;
  SentField<bool> is_default;
  SentField<bool> is_active{false, true};
  std::optional<std::string> source_ref;  // create only
};

// Ordered by code (byte order); active classes only unless `include_inactive`. Unreadable rows are left out.
std::vector<ProductClass> list_product_classes(SQLite::Database& db, bool include_inactive);

// Error("Product class {id} not found").
ProductClass get_product_class(SQLite::Database& db, const std::string& id);

// An account number (trimmed; blank means not mapped) as its account id, whatever the account's type or state.
// Error("Account number '{n}' not found in the chart of accounts").
std::optional<std::string> resolve_account_number(SQLite::Database& db, const std::optional<std::string>& number);

// Returns the new id. Errors: "Product class code is required", "Product class '{code}' already exists", the
// account message above; a vendor id that names no vendor is refused by the table. Nothing is written on failure.
std::string create_product_class(SQLite::Database& db, const ProductClassInput& input);

// Changes the fields sent and keeps the others (source_ref and created_at never change). Errors: the code and
// account messages, "Another product class already uses code '{code}'", "Product class {id} not found".
void update_product_class(SQLite::Database& db, const std::string& id, const ProductClassInput& input);

// Removes a class no part points at ("Deleted"); deactivates one that parts still point at ("Deactivated — {n}
// part(s) still reference this class"). Error("Product class {id} not found").
std::string delete_product_class(SQLite::Database& db, const std::string& id);

// Puts the parts into the class (none: takes them out of any class); returns the part rows changed. The class may
// be inactive. Error("Product class {id} not found") before anything is written.
int64_t assign_parts_to_class(SQLite::Database& db, const std::vector<std::string>& part_ids,
                              const std::optional<std::string>& class_id);

// Gives each part without a class the active class whose code matches its category (ASCII case and surrounding
// spaces ignored). Returns {parts attached, classes that attached at least one part}.
std::pair<int64_t, int64_t> backfill_classes_from_category(SQLite::Database& db);

struct ClassMappingCoverage {
  int64_t total_classes = 0;  // active classes
  int64_t fully_mapped = 0;
  int64_t partially_mapped = 0;
  int64_t unmapped = 0;
  int64_t unclassified_parts = 0;
  int64_t total_parts = 0;
};

ClassMappingCoverage get_class_mapping_coverage(SQLite::Database& db);

}  // namespace plixa
