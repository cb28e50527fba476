// What the customer detail panel shows: the stored customer with its contacts, and its sales and receivables
// figures with its newest orders and invoices.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/master_data/contacts.h"

namespace plixa {

struct CustomerDetail {
  std::string id;
  std::string customer_number;
  std::string name;
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
  std::optional<std::string> terms;
  std::optional<double> credit_limit;
  double credit_balance = 0.0;
  bool is_active = true;
  std::string created_at;
  std::vector<Contact> contacts;
};

struct CustomerActivityOrder {
  std::string id;
  std::string order_number;
  std::string status;
  double total = 0.0;
  std::string created_at;
};

struct CustomerActivityInvoice {
  std::string id;
  std::string invoice_number;
  std::string status;
  double total = 0.0;
  double balance_due = 0.0;
  std::optional<std::string> due_date;
  std::string created_at;
};

struct CustomerActivity {
  double total_revenue = 0.0;                     // every invoice but "void" ones
  double outstanding_ar = 0.0;                    // the balances of the open invoices, as receivables carry them
  int64_t open_order_count = 0;                   // every order neither "cancelled" nor "closed"
  std::optional<std::string> last_order_date;     // the newest order's created_at up to its first "T"
  double ytd_sales = 0.0;                         // non-void invoices created since January 1 (UTC)
  double last_year_sales = 0.0;                   // the same over the previous calendar year
  std::optional<double> avg_pay_days;             // invoice creation to payment, payments not reversed
  std::vector<CustomerActivityOrder> orders;      // the newest 200, newest first
  std::vector<CustomerActivityInvoice> invoices;  // the newest 200, newest first
};

// Active or not. Error("Query returned no rows") for an unknown id; a stored value of the wrong type is an error.
CustomerDetail get_customer_detail(SQLite::Database& db, const std::string& id);

// The figures cover all of the customer's documents; the lists only the newest. An unknown id gives zeros, nulls
// and empty lists. Any failing query fails the whole call (no figure falls back to zero).
CustomerActivity get_customer_activity(SQLite::Database& db, const std::string& customer_id);

}  // namespace plixa
