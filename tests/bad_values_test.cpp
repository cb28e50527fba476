// Plainly bad values refused through the commands: each refusal names its field and leaves the database file
// exactly as it was (every table compared before and after).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

using namespace std::string_literals;

// Every row of every table, in rowid order.
std::string dump_all(SQLite::Database& db) {
  // The block below ends the statement on sqlite_master before the tables themselves are read, so
  // no cursor on the schema stays open during the dump.
  std::vector<std::string> tables;
  {
    // Sorting by name gives two dumps the same table order, without which equal databases could
    // compare as different. SQLite's own tables, such as sqlite_sequence, are left out.
    SQLite::Statement st(db,
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                         "ORDER BY name");
    while (st.executeStep()) tables.push_back(st.getColumn(0).getString());
  }
  std::string out;
  // Each table's name stands before its rows, so a row that turned up in another table would
  // change the text. The quotes let a table name be an SQL keyword.
  for (const std::string& t : tables) out += t + ":\n" + query_rows(db, "SELECT * FROM \"" + t + "\"");
  return out;
}

// Creates the records the cases refer to, then runs a table of commands that must be refused,
// comparing a full dump after each. It ends with values that lie exactly on the bounds and must be
// accepted, so a check that is too strict fails as well.
TEST(BadValues, AreRefusedWithTheirFieldNamedAndChangeNothing) {
  App app;
  // These records come first because the update and line cases need ids that exist; with an
  // unknown id a command could be refused for that reason instead of the bad value.
  const std::string customer = app.ok("create_customer", {{"input", {{"name", "Acme"}}}})["id"];
  const std::string vendor = app.ok("create_vendor", {{"input", {{"name", "Steel Co"}}}})["id"];
  const std::string part = app.ok("create_part", {{"input", {{"description", "Bracket"}}}})["id"];
  const std::string other = app.ok("create_part", {{"input", {{"description", "Bolt"}}}})["id"];
  // A BOM without lines is accepted here, so the create_bom cases with an empty list below can
  // only owe their refusal to the quantity.
  const std::string bom = app.ok("create_bom", {{"input", {{"output_part_id", part}, {"lines", Json::array()}}}})["id"];
  // Reads the id straight from the table. A number that matches no account makes getColumn throw,
  // so the test stops here and not in a later command with an empty id.
  auto account = [&](const char* number) {
    SQLite::Statement st(app.db(), "SELECT id FROM accounts WHERE account_number = ?1");
    st.bind(1, number);
    st.executeStep();
    return st.getColumn(0).getString();
  };
  const std::string cash = account("1010"), equity = account("3100");
  // Builds a balanced entry, 5 debited to the one account and 5 credited to the other, so that
  // only the date, the description or the memo can be the reason for a refusal. The memo goes on
  // the first line and is a JSON null unless given.
  auto je = [&](const std::string& date, const std::string& description, Json memo = nullptr) {
    Json lines = Json::array({{{"account_id", cash}, {"debit", 5}, {"credit", 0}, {"description", memo}},
                              {{"account_id", equity}, {"debit", 0}, {"credit", 5}}});
    return Json{{"entryDate", date}, {"description", description}, {"lines", lines}};
  };
  // The s suffix keeps all five characters; from a plain literal the text would end at the NUL and
  // arrive as "Ac", which is a good name.
  const std::string nul = "Ac\0me"s;
  // Both long texts are one character over their bound: 10,000 for ordinary texts and 100,000 for
  // notes.
  const std::string long_text(10'001, 'x');
  const std::string long_note(100'001, 'n');
  const std::string blank = " \t\xC2\xA0\xE3\x80\x80";  // spaces, a tab, a no-break space, an ideographic space

  // One call that must be refused. The message is compared whole, so a refusal for another reason,
  // or one that names another field, fails the case.
  struct Case {
    std::string command;
    Json args;
    std::string message;
  };
  // An update sends the id and the one field under test, so nothing else can be refused. The dates
  // 1899-12-31 and 2200-01-01 each lie one day outside the range, while 2030-02-30 has the right
  // form but names no day. The BOM that lists its own output has a good component first, so the
  // check must look past the first line. In the terms text, the space after \0 keeps the digits
  // that follow out of the escape.
  const std::vector<Case> cases = {
      {"create_customer", {{"input", {{"name", ""}}}}, "Customer name is required"},
      {"create_customer", {{"input", {{"name", blank}}}}, "Customer name is required"},
      {"update_customer", {{"input", {{"id", customer}, {"name", blank}}}}, "Customer name is required"},
      {"create_customer", {{"input", {{"name", "B"}, {"credit_limit", -0.01}}}}, "Credit limit cannot be negative"},
      {"update_customer", {{"input", {{"id", customer}, {"credit_limit", -100}}}}, "Credit limit cannot be negative"},
      {"create_customer", {{"input", {{"name", nul}}}}, "Customer name must not contain NUL characters"},
      {"update_customer",
       {{"input", {{"id", customer}, {"address", long_text}}}},
       "Address must be at most 10000 characters"},
      {"create_vendor", {{"input", {{"name", ""}}}}, "Vendor name is required"},
      {"update_vendor", {{"input", {{"id", vendor}, {"name", "\n"}}}}, "Vendor name is required"},
      {"create_vendor", {{"input", {{"name", "V"}, {"lead_time_days", -1}}}}, "Lead time cannot be negative"},
      {"update_vendor", {{"input", {{"id", vendor}, {"lead_time_days", -7}}}}, "Lead time cannot be negative"},
      {"create_vendor", {{"input", {{"name", "V"}, {"terms", "Net\0 30"s}}}}, "Terms must not contain NUL characters"},
      {"create_contact",
       {{"input", {{"customer_id", customer}, {"first_name", blank}}}},
       "Contact first name is required"},
      {"create_contact",
       {{"input", {{"customer_id", customer}, {"first_name", "Ann"}, {"title", long_text}}}},
       "Title must be at most 10000 characters"},
      {"create_part", {{"input", {{"description", nul}}}}, "Description must not contain NUL characters"},
      {"update_part",
       {{"input", {{"id", part}, {"category", long_text}}}},
       "Category must be at most 10000 characters"},
      {"create_bom",
       {{"input", {{"output_part_id", part}, {"qty_produced", 0}, {"lines", Json::array()}}}},
       "qty_produced must be a positive number."},
      {"create_bom",
       {{"input", {{"output_part_id", part}, {"qty_produced", -2}, {"lines", Json::array()}}}},
       "qty_produced must be a positive number."},
      {"create_bom",
       {{"input",
         {{"output_part_id", part},
          {"lines", {{{"component_part_id", other}, {"qty", 1}}, {{"component_part_id", part}, {"qty", 1}}}}}}},
       "A BOM cannot list its own output part as a component"},
      {"add_bom_line",
       {{"bomId", bom}, {"line", {{"component_part_id", part}, {"qty", 2}}}},
       "A BOM cannot list its own output part as a component"},
      {"update_bom",
       {{"id", bom}, {"input", {{"description", long_text}}}},
       "BOM description must be at most 10000 characters"},
      {"create_note",
       {{"input", {{"entity_type", "customer"}, {"entity_id", customer}, {"note_text", long_note}}}},
       "Note text must be at most 100000 characters"},
      {"create_note",
       {{"input", {{"entity_type", "customer"}, {"entity_id", customer}, {"note_text", "a\0b"s}}}},
       "Note text must not contain NUL characters"},
      {"create_lot",
       {{"input", {{"part_id", part}, {"lot_number", "L1"}, {"qty", 1}, {"received_date", "1899-12-31"}}}},
       "Received date must be between 1900-01-01 and 2199-12-31"},
      {"create_lot",
       {{"input", {{"part_id", part}, {"lot_number", "L1"}, {"qty", 1}, {"expiry_date", "2200-01-01"}}}},
       "Expiry date must be between 1900-01-01 and 2199-12-31"},
      {"create_manual_je", je("2200-01-01", "Opening"), "Entry date must be between 1900-01-01 and 2199-12-31"},
      {"create_manual_je", je("1776-07-04", "Opening"), "Entry date must be between 1900-01-01 and 2199-12-31"},
      {"create_manual_je", je("2030-02-30", "Opening"), "Entry date must be a valid YYYY-MM-DD date"},
      {"create_manual_je", je("2030-01-15", long_text), "Description must be at most 10000 characters"},
      {"create_manual_je", je("2030-01-15", "Opening", "m\0emo"s), "Line memo must not contain NUL characters"},
  };
  // Taken after the set-up and before the first case, so that the records created above belong to
  // the expected state.
  const std::string before = dump_all(app.db());
  // EXPECT lets the remaining cases run after a failure. All are compared with the same snapshot,
  // so once a command has changed the database the later ones report a difference too: the first
  // report names the cause.
  for (const Case& c : cases) {
    EXPECT_EQ(app.err(c.command, c.args), c.message) << c.command << " " << c.args.dump().substr(0, 200);
    EXPECT_EQ(dump_all(app.db()), before) << c.command << " changed the database";
  }
  // The bounds themselves are good values.
  app.ok("create_manual_je", je("1900-01-01", "First"));
  // The same lot as in the last refused lot case, with the expiry date one day earlier.
  app.ok("create_lot",
         {{"input", {{"part_id", part}, {"lot_number", "L1"}, {"qty", 1}, {"expiry_date", "2199-12-31"}}}});
  // A limit of 0 passes where -0.01 was refused, and an address of 10,000 characters where 10,001
  // were too many.
  app.ok("update_customer",
         {{"input", {{"id", customer}, {"credit_limit", 0}, {"address", std::string(10'000, 'x')}}}});
}

// Every write command reads its values through one set of bounds: numbers finite and smaller in size than the
// ledger's limit (the products and sums it computes from them too), texts of at most 10,000 characters (a
// request key 200), dates real calendar dates. Each value out of bounds is refused with its field named, after
// the command's own checks, and the database file stays as it was.
TEST(BadValues, ValuesOutOfBoundsAreRefusedWhateverTheCommand) {
  App app;
  const std::string customer = app.ok("create_customer", {{"input", {{"name", "Acme"}}}})["id"];
  const std::string vendor = app.ok("create_vendor", {{"input", {{"name", "Steel Co"}}}})["id"];
  const std::string part = app.ok("create_part", {{"input", {{"description", "Bracket"}, {"qoh", 100}}}})["id"];
  const std::string bom = app.ok("create_bom", {{"input", {{"output_part_id", part}, {"lines", Json::array()}}}})["id"];
  const std::string wo = app.ok("create_work_order", {{"input", {{"bom_id", bom}, {"qty_to_produce", 2}}}})["id"];
  // This command answers with the id itself, not with an object that holds it as the create
  // commands above do. The rate of 100 turns the hours of the labor cases into costs.
  const std::string op =
      app.ok("add_wo_operation", {{"input", {{"wo_id", wo}, {"operation_name", "Cut"}, {"labor_rate", 100}}}});
  // The labor cases add to these hours: 1e10 more cost 1e12, and 9e12 + 1e12 reaches the limit of
  // 1e13. Likewise 9.99e12 hours are in range alone, but not together with these 9e10.
  app.ok("record_wo_labor", {{"operationId", op}, {"hours", 9e10}});  // a labor cost of 9e12, just in range
  const Json order =
      app.ok("create_sales_order",
             {{"input", {{"customer_id", customer}, {"lines", {{{"part_id", part}, {"qty", 2}, {"unit_price", 5}}}}}}});
  const std::string so = order["id"];
  // A shipment names the order line by its id, which is read here from the order's detail.
  const std::string so_line = app.ok("get_sales_order_detail", {{"id", so}})["lines"][0]["id"];

  // Far beyond each length bound. Given as a due date, it must still get the message about the
  // date form, not one about length.
  const std::string ten_mb(10'000'000, 'x');
  // Both ends are excluded: an amount of exactly 1e13 is refused, while 9,999,999,999,999.99 is
  // accepted further down.
  const std::string limit = "must be greater than -10000000000000 and less than 10000000000000";
  // Merges extra over a good input, so a case states only the field it tests; a key already
  // present, such as vendor_id, would be replaced.
  auto bill = [&](Json amount, Json extra = Json::object()) {
    Json input = {{"vendor_id", vendor}, {"amount", amount}};
    input.update(extra);
    return Json{{"input", input}};
  };
  // With the default quantity and cost of 1 the total is harmless and only extra can be refused.
  // The case with 4e6 for both keeps each factor in range, but their product of 1.6e13 is not.
  auto po = [&](Json extra, double qty = 1, double cost = 1) {
    Json input = {{"vendor_id", vendor}, {"lines", {{{"part_id", part}, {"qty_ordered", qty}, {"unit_cost", cost}}}}};
    input.update(extra);
    return Json{{"input", input}};
  };
  auto shipment = [&](Json extra) {
    Json input = {{"sales_order_id", so}, {"lines", {{{"so_line_id", so_line}, {"qty", 1}}}}};
    input.update(extra);
    return Json{{"input", input}};
  };
  // Takes Json and puts it at the top level of the arguments, as this command has no input object.
  auto invoice = [&](Json due) { return Json{{"salesOrderId", so}, {"dueDate", due}}; };
  // The bill and the invoice must exist before the snapshot: the payment cases refer to them, so
  // those refusals concern the amount or the key and not a missing record.
  const std::string open_bill = app.ok("create_vendor_bill", bill(100))["id"];
  // The refused invoice cases name this same order again, so their date message has to come out
  // even for an order that already has an invoice.
  const std::string open_invoice = app.ok("generate_invoice", invoice("2030-01-31"))["id"];
  auto customer_payment = [&](double amount) { return Json{{"invoiceId", open_invoice}, {"amount", amount}}; };
  auto wo_update = [&](Json input) { return Json{{"id", wo}, {"input", input}}; };
  // A good payment of 5 on the bill of 100, so that only the request key, which stands beside the
  // input, can be refused.
  auto payment = [&](const std::string& key) {
    return Json{{"input", {{"bill_id", open_bill}, {"amount", 5}, {"payment_date", "2030-01-15"}}},
                {"requestKey", key}};
  };
  struct Case {
    std::string command;
    Json args;
    std::string message;
  };
  // Values such as 1e307 are still finite, but a product can overflow: 1e308 hours at a rate of
  // 100 would be infinite, and the answer must name the hours. In the sales order each factor of
  // 1e7 is in range and the line amount of 1e14 is not. Dates are tried both in a wrong form
  // ("soon", an empty text) and in the right form with a day or month that does not exist.
  const std::vector<Case> cases = {
      {"create_vendor_bill", bill(1e307), "Amount " + limit},
      {"create_vendor_bill", bill(1e13), "Amount " + limit},
      {"create_vendor_bill", bill(-1e13), "Bill amount must be positive"},  // the command's own check first
      {"create_vendor_bill", bill(10, {{"notes", ten_mb}}), "Notes must be at most 100000 characters"},
      {"create_vendor_bill", bill(10, {{"due_date", "2026-02-30"}}), "Due date must be a valid YYYY-MM-DD date"},
      {"record_wo_labor", {{"operationId", op}, {"hours", 1e308}}, "Actual hours are out of range"},
      {"record_wo_labor", {{"operationId", op}, {"hours", 9.99e12}}, "Actual hours are out of range"},
      {"add_wo_operation",
       {{"input", {{"wo_id", wo}, {"operation_name", "Weld"}, {"labor_rate", 1e13}}}},
       "Labor rate " + limit},
      {"record_wo_labor", {{"operationId", op}, {"hours", 1e10}}, "Labor cost is out of range"},
      {"create_work_order", {{"input", {{"bom_id", bom}, {"qty_to_produce", 1e308}}}}, "Qty to produce " + limit},
      {"create_work_order",
       {{"input", {{"bom_id", bom}, {"qty_to_produce", 1}, {"notes", ten_mb}}}},
       "Notes must be at most 100000 characters"},
      {"add_wo_operation",
       {{"input", {{"wo_id", wo}, {"operation_name", ten_mb}}}},
       "Operation name must be at most 10000 characters"},
      {"add_wo_operation",
       {{"input", {{"wo_id", wo}, {"operation_name", "Weld"}, {"work_center", ten_mb}}}},
       "Work center must be at most 10000 characters"},
      {"generate_invoice", invoice(ten_mb), "Due date must be a valid YYYY-MM-DD date"},
      {"generate_invoice", invoice(""), "Due date must be a valid YYYY-MM-DD date"},
      {"generate_invoice", invoice("2026-02-30"), "Due date must be a valid YYYY-MM-DD date"},
      {"generate_invoice", invoice("soon"), "Due date must be a valid YYYY-MM-DD date"},
      {"create_shipment", shipment({{"ship_date", "2025-02-30"}}), "Ship date must be a valid YYYY-MM-DD date"},
      {"create_shipment", shipment({{"tracking_number", ten_mb}}), "Tracking number must be at most 10000 characters"},
      {"create_native_po", po({{"expected_date", "2025-02-30"}}), "Expected date must be a valid YYYY-MM-DD date"},
      {"create_native_po", po(Json::object(), 4e6, 4e6), "PO total exceeds supported range"},
      {"create_sales_order",
       {{"input", {{"customer_id", customer}, {"lines", {{{"part_id", part}, {"qty", 1e7}, {"unit_price", 1e7}}}}}}},
       "Line amount is out of range"},
      // A money input out of range says so at any magnitude.
      {"record_payment", customer_payment(1e13), "Amount out of range"},
      {"record_payment", customer_payment(1e307), "Amount out of range"},
      {"record_payment", customer_payment(1.7e308), "Amount out of range"},
      // Every date of a command is held to the date form, the planned start and end as the due date.
      {"update_work_order", wo_update({{"scheduled_start", "soon"}}),
       "Scheduled start must be a valid YYYY-MM-DD date"},
      {"update_work_order", wo_update({{"scheduled_start", "2025-02-30"}}),
       "Scheduled start must be a valid YYYY-MM-DD date"},
      {"update_work_order", wo_update({{"scheduled_end", "2025-13-01"}}),
       "Scheduled end must be a valid YYYY-MM-DD date"},
      {"update_work_order", wo_update({{"due_date", "soon"}}), "Due date must be a valid YYYY-MM-DD date"},
      {"record_bill_payment", payment(ten_mb), "Request key must be at most 200 characters"},
      {"record_bill_payment", payment(std::string(201, 'k')), "Request key must be at most 200 characters"},
  };
  // The snapshot already holds the order, the bill, the invoice and the labor, so a refused
  // command that left some of its rows behind would show.
  const std::string before = dump_all(app.db());
  for (const Case& c : cases) {
    EXPECT_EQ(app.err(c.command, c.args), c.message) << c.command << " " << c.args.dump().substr(0, 200);
    EXPECT_EQ(dump_all(app.db()), before) << c.command << " changed the database";
  }
  // The command's own checks answer first: a bill for no vendor names the vendor, not the amount.
  EXPECT_EQ(app.err("create_vendor_bill", {{"input", {{"vendor_id", ""}, {"amount", 1e307}}}}),
            app.err("create_vendor_bill", {{"input", {{"vendor_id", ""}, {"amount", 1}}}}));
  // The limits themselves are good values, and the ledger then posts the bill.
  app.ok("create_vendor_bill",
         bill(9'999'999'999'999.99, {{"due_date", "2199-12-31"}, {"notes", std::string(10'000, 'n')}}));
  // One more hour brings the cost to 9e12 + 100, still under the limit, so the refused hours above
  // were not added to the operation.
  app.ok("record_wo_labor", {{"operationId", op}, {"hours", 1}});
  // The longest key that is accepted; 201 characters were refused above.
  app.ok("record_bill_payment", payment(std::string(200, 'k')));
  EXPECT_EQ(dump_all(app.db()).find("inf"), std::string::npos);

  // A work order's dates are set, and cleared with "" (null leaves them as they are).
  app.ok("update_work_order",
         wo_update({{"scheduled_start", "2030-02-01"}, {"scheduled_end", "2030-02-03"}, {"due_date", "2030-02-05"}}));
  // The scheduled end is not sent at all, so the query below covers a missing key as well as a
  // null.
  app.ok("update_work_order", wo_update({{"scheduled_start", nullptr}, {"due_date", nullptr}}));
  // In SQLite || gives NULL as soon as one part is NULL, so a single cleared date would lose the
  // whole text and fail the comparison.
  EXPECT_EQ(app.db()
                .execAndGet("SELECT scheduled_start || '|' || scheduled_end || '|' || due_date FROM work_orders "
                            "WHERE id = '" +
                            wo + "'")
                .getString(),
            "2030-02-01|2030-02-03|2030-02-05");
  // All three dates are set at this point, so each empty text has something to clear.
  app.ok("update_work_order", wo_update({{"scheduled_start", ""}, {"scheduled_end", ""}, {"due_date", ""}}));
  // IS NULL tells a cleared date from a stored empty text: had "" been written as it is, the count
  // would be 0.
  EXPECT_EQ(app.db()
                .execAndGet("SELECT COUNT(*) FROM work_orders WHERE id = '" + wo +
                            "' AND scheduled_start IS NULL AND scheduled_end IS NULL AND due_date IS NULL")
                .getInt(),
            1);
}

// Statements refuse a malformed date with the message the balance sheet gives, instead of answering empty.
TEST(BadValues, StatementsRefuseMalformedDates) {
  App app;
  // "2030-1-1" and "2030-01-1" name a real day but lack the zeros of the form, while "2030-13-01"
  // and "2030-02-30" have the form but name no day. Where a statement takes two dates the other
  // one is good, so the message must name the right one.
  const struct {
    std::string command;
    Json args;
    std::string message;
  } cases[] = {
      {"balance_sheet", {{"asOf", "2030-13-01"}}, "As-of date must be a valid YYYY-MM-DD date"},
      {"trial_balance", {{"asOf", "yesterday"}}, "As-of date must be a valid YYYY-MM-DD date"},
      {"income_statement", {{"from", "2030-1-1"}, {"to", "2030-12-31"}}, "From date must be a valid YYYY-MM-DD date"},
      {"income_statement", {{"from", "2030-01-01"}, {"to", "2030-02-30"}}, "To date must be a valid YYYY-MM-DD date"},
      {"cash_flow_statement",
       {{"from", "2030-01-1"}, {"to", "2030-12-31"}},
       "From date must be a valid YYYY-MM-DD date"},
  };
  for (const auto& c : cases) EXPECT_EQ(app.err(c.command, c.args), c.message) << c.command;
  // The same statement answers when both dates are good, so the refusals above come from the
  // dates. This test posts nothing, hence a net income of zero.
  EXPECT_EQ(app.ok("income_statement", {{"from", "2030-01-01"}, {"to", "2030-12-31"}})["net_income"], 0.0);
}

}  // namespace
}  // namespace plixa::test
