// Vendor bills and their payments on top of the purchasing world: bills made through the real commands, received
// orders to bill against, and readers of the bills and of what the ledger holds for them.
#pragma once
#include <string>
#include <vector>

#include "core/purchasing/purchasing_fixture.h"
#include "core/util/clock.h"

namespace plixa::test {
inline namespace payables_fixture {

struct PayablesWorld : PurchasingWorld {
  // An order of `qty` bolts at `cost` from `vendor`, received whole.
  std::string received_order(double qty, double cost, const std::string& vendor = "v1") {
    const std::string po = order({line("bolt", qty, cost)}, vendor);
    app.ok("receive_native_po", {{"poId", po}});
    return po;
  }

  Json bill_input(const Json& amount, const Json& po_id = nullptr, const std::string& vendor = "v1") {
    Json in{{"vendor_id", vendor}, {"amount", amount}};
    if (!po_id.is_null()) in["po_id"] = po_id;
    return in;
  }
  // Creates a bill through the command; returns its id.
  std::string bill(const Json& amount, const Json& po_id = nullptr, const std::string& vendor = "v1") {
    return app.ok("create_vendor_bill", {{"input", bill_input(amount, po_id, vendor)}})["id"];
  }

  // Pays through the command; returns the reply (the balance left).
  Json pay(const std::string& bill_id, const Json& amount, const std::string& date = "2030-01-15",
           const Json& extra = Json::object()) {
    Json args{{"input", {{"bill_id", bill_id}, {"amount", amount}, {"payment_date", date}}}};
    args.update(extra);
    return app.ok("record_bill_payment", args);
  }
  std::string payment_id(const std::string& bill_id, int nth = 0) {
    return app.ok("get_bill_payment_history", {{"billId", bill_id}})[nth]["id"];
  }

  // "status|amount|balance_due|" of a bill.
  std::string bill_row(const std::string& id) {
    return rows("SELECT status, amount, balance_due FROM vendor_bills WHERE id = '" + id + "'");
  }

  // Every entry of a source type with its lines: "date|description|source id|" then " account|debit|credit|memo|".
  std::string entries(const std::string& source_type) {
    return rows(
        "SELECT printf('%s|%s|%s|', entry_date, description, source_id) || char(10) || "
        "group_concat(line, '|' || char(10)) FROM (SELECT e.rowid AS r, e.id AS eid, e.entry_date, e.description, "
        "e.source_id, printf(' %s|%.2f|%.2f|%s', a.account_number, l.debit, l.credit, "
        "COALESCE(l.description, '<null>')) AS line FROM journal_entries e "
        "JOIN journal_entry_lines l ON l.journal_entry_id = e.id JOIN accounts a ON a.id = l.account_id "
        "WHERE e.source_type = '" +
        source_type + "' ORDER BY e.rowid, l.sort_order) GROUP BY eid ORDER BY r");
  }

  // Locks the fiscal month of `date` ("YYYY-MM-DD").
  void lock_month(const std::string& date) {
    sql("INSERT INTO fiscal_periods (id, year, month, is_locked) VALUES ('fp-" + date + "', " +
        std::to_string(std::stoi(date.substr(0, 4))) + ", " + std::to_string(std::stoi(date.substr(5, 2))) + ", 1)");
  }
  void unlock_all() { sql("DELETE FROM fiscal_periods"); }
};

}  // namespace payables_fixture
}  // namespace plixa::test
