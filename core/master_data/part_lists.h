// The part list: searchable and paged, with each part's preferred vendor's name.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct PartListItem {
  std::string id;
  std::string part_number;
  std::optional<std::string> description;
  std::optional<std::string> category;
  std::string uom;
  double avg_cost = 0.0;
  double list_price = 0.0;
  double qoh = 0.0;
  double reorder_point = 0.0;
  std::optional<std::string> preferred_vendor_id;
  std::optional<std::string> preferred_vendor_name;  // none when the vendor row is missing
  std::optional<std::string> barcode;
  bool is_active = true;
};

struct PartListQuery {
  std::optional<std::string> search;  // a LIKE fragment of number, description, category or barcode; "" = none
  bool include_inactive = false;
  int64_t offset = 0;
  int64_t limit = 200;  // handed to SQLite as it is: a negative limit returns every remaining row
};

// By part number (text order). Rows that cannot be read as their types are left out.
std::vector<PartListItem> list_parts(SQLite::Database& db, const PartListQuery& query);

}  // namespace plixa
