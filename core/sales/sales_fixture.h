// A small book of customers, parts and tax rates for the sales-document tests, and calls that make documents.
#pragma once
#include <string>

#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {

// Customers: 'c-plain' "Acme Tools" (no default rate, no terms), 'c-taxed' "BETA WORKS" (default rate 'tr-825').
// Rates: 'tr-825' 0.0825, 'tr-0625' 0.0625, 'tr-half' 0.5, 'tr-10' 0.1, 'tr-off' 0.05 deactivated.
// Parts: 'p1' "P-100" "Widget", 'p2' "P-200" without a description.
struct SalesBook {
  explicit SalesBook(App& app) : app(app) {
    app.db().exec(R"sql(
INSERT INTO tax_rates (id, name, rate, is_active) VALUES
  ('tr-825', 'State', 0.0825, 1), ('tr-0625', 'County', 0.0625, 1), ('tr-half', 'Half', 0.5, 1),
  ('tr-10', 'Ten', 0.1, 1), ('tr-off', 'Old', 0.05, 0);
INSERT INTO customers (id, customer_number, name) VALUES ('c-plain', 'C-1001', 'Acme Tools');
INSERT INTO customers (id, customer_number, name, default_tax_rate_id) VALUES ('c-taxed', 'C-1002', 'BETA WORKS', 'tr-825');
INSERT INTO parts (id, part_number, description) VALUES ('p1', 'P-100', 'Widget'), ('p2', 'P-200', NULL);
)sql");
  }

  void sql(const std::string& text) { app.db().exec(text); }
  std::string rows(const std::string& query) { return query_rows(app.db(), query); }

  // A sales order of the customer with the lines; `extra` adds fields to the input (tax_rate_id, notes).
  std::string order(const std::string& customer, Json lines = Json::array(), Json extra = Json::object()) {
    Json input{{"customer_id", customer}, {"lines", std::move(lines)}};
    input.update(extra);
    return app.ok("create_sales_order", {{"input", input}})["id"].get<std::string>();
  }
  std::string quote(const std::string& customer, Json lines = Json::array(), Json extra = Json::object()) {
    Json input{{"customer_id", customer}, {"lines", std::move(lines)}};
    input.update(extra);
    return app.ok("create_quote", {{"input", input}})["id"].get<std::string>();
  }

  App& app;
};

inline Json line(double qty, double price, Json extra = Json::object()) {
  Json l{{"qty", qty}, {"unit_price", price}};
  l.update(extra);
  return l;
}

}  // namespace plixa::test
