// The cash flow statement of a period: cash from customers and to vendors from the payment records, cash moved by
// manual journal entries classed by the counter-account's number, and the opening cash from the ledger.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

struct CashFlowStatement {
  std::string from_date;
  std::string to_date;
  double cash_from_customers = 0.0;
  double cash_to_vendors = 0.0;  // negative when vendors were paid
  double other_operating = 0.0;
  double net_operating = 0.0;
  double net_investing = 0.0;
  double net_financing = 0.0;
  double net_change = 0.0;
  double beginning_cash = 0.0;
  double ending_cash = 0.0;  // computed: beginning cash plus the period's change
};

// Cash accounts are those whose number, read as an integer, lies from 1000 to 1099. Both bounds inclusive and
// not checked. Active and deactivated accounts alike.
CashFlowStatement cash_flow_statement(SQLite::Database& db, const std::string& from, const std::string& to);

}  // namespace plixa
