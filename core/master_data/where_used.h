// Where a part is used: the newest document lines that name it on sales orders, purchase orders and invoices.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

namespace plixa {

struct SalesOrderUse {
  std::string order_id;
  std::string order_number;
  std::string customer_name;  // "" when the customer row is missing
  double qty = 0.0;
  double unit_price = 0.0;
  double line_total = 0.0;
  std::string status;
};

struct PurchaseOrderUse {
  std::string purchase_uom;  // the unit of the line's quantities and cost
  std::string po_id;
  std::string po_number;
  std::string vendor_name;  // "" when the vendor row is missing
  double qty_ordered = 0.0;
  double qty_received = 0.0;
  double unit_cost = 0.0;
  std::string status;
};

struct InvoiceUse {
  std::string invoice_id;
  std::string invoice_number;
  std::string customer_name;
  double qty = 0.0;
  double unit_price = 0.0;
  double line_total = 0.0;
};

struct PartWhereUsed {
  std::vector<SalesOrderUse> sales_orders;
  std::vector<PurchaseOrderUse> purchase_orders;
  std::vector<InvoiceUse> invoices;
};

// One element per line, documents of every status, newest document first, at most 50 of each kind. Unreadable
// rows are left out; a failing statement throws and nothing is returned. An unknown part gives three empty lists.
PartWhereUsed get_part_where_used(SQLite::Database& db, const std::string& part_id);

}  // namespace plixa
