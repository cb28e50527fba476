// What the vendor detail panel shows: the stored vendor with its contacts, and its purchasing figures.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/master_data/contacts.h"

namespace plixa {

struct VendorDetail {
  std::string id;
  std::string vendor_code;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  std::optional<std::string> terms;
  std::optional<int64_t> lead_time_days;
  bool is_active = true;
  std::string created_at;
  std::vector<Contact> contacts;
};

struct VendorActivity {
  double ytd_spend = 0.0;        // purchase orders created since January 1 (UTC), drafts and cancelled ones aside
  double last_year_spend = 0.0;  // the same over the previous calendar year
  int64_t total_po_count = 0;    // every purchase order, all statuses
  std::optional<double> avg_lead_days;      // days from creation to last update of the received ones
  std::optional<std::string> last_po_date;  // the latest created_at, as stored
};

// Active or not. Error("Query returned no rows") for an unknown id; a stored value of the wrong type is an error.
VendorDetail get_vendor_detail(SQLite::Database& db, const std::string& id);

// An unknown id gives the empty figures. A failing query fails the call (no figure falls back to zero).
VendorActivity get_vendor_activity(SQLite::Database& db, const std::string& vendor_id);

}  // namespace plixa
