// Vendors: coded "V-1001" onward, deactivated rather than deleted, every change audited.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct CreateVendor {
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  std::optional<std::string> terms;
  std::optional<int64_t> lead_time_days;  // 32-bit signed range
};

// Every field absent or null keeps its stored value.
struct UpdateVendor {
  std::string id;
  std::optional<std::string> name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  std::optional<std::string> terms;
  std::optional<int64_t> lead_time_days;
};

struct VendorCreated {
  std::string id;
  std::string vendor_code;
};

struct VendorListItem {
  std::string id;
  std::string vendor_code;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> terms;
  bool is_active = true;
};

// The one way vendors are made. Code, row and audit row are taken together: a failure gives the code back.
VendorCreated create_vendor(SQLite::Database& db, const CreateVendor& input,
                            const std::optional<std::string>& user_id = std::nullopt);

// create_vendor in its two halves, as check_new_customer and write_new_customer (customers.h).
void check_new_vendor(const CreateVendor& input);
VendorCreated write_new_vendor(SQLite::Database& db, const CreateVendor& input, const std::string& number,
                               const std::optional<std::string>& user_id);

// Error("Vendor not found") for an unknown id.
void update_vendor(SQLite::Database& db, const UpdateVendor& input,
                   const std::optional<std::string>& user_id = std::nullopt);

// Deactivation (again, for an inactive one). Error("Vendor not found") for an unknown id.
void delete_vendor(SQLite::Database& db, const std::string& id,
                   const std::optional<std::string>& user_id = std::nullopt);

// Active vendors (all with `include_inactive`) whose name or code contains `search` (LIKE), by name, at most
// 500. Rows that cannot be read as their types are left out.
std::vector<VendorListItem> list_vendors(SQLite::Database& db, const std::optional<std::string>& search,
                                         bool include_inactive);

}  // namespace plixa
