// Parts through the dispatcher: numbers and defaults, the input checks, partial updates, the stock and unit
// rules, deactivation, request keys, the session gate and the audit rows.
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "core/access/users_fixture.h"
#include "core/master_data/master_data_fixture.h"
#include "tests/support/query_rows.h"

namespace plixa::test {
namespace {

// Mid-month noon, so the local month is the same in any time zone of the test machine.
class Parts : public ::testing::Test {
 protected:
  Parts() : clock(std::chrono::sys_days{std::chrono::year{2030} / 6 / 15} + std::chrono::hours(12)) {}

  // The helpers go through the dispatcher, so argument parsing, session checks and error texts are
  // tested along with the part functions.
  Json create(Json input) { return app.ok("create_part", {{"input", std::move(input)}}); }
  std::string update_err(Json input) { return app.err("update_part", {{"input", std::move(input)}}); }
  // A successful update answers with null.
  void update(Json input) { EXPECT_TRUE(app.ok("update_part", {{"input", std::move(input)}}).is_null()); }

  // Gives the row as one line with a bar after each column. NULL shows as <null>, while an empty
  // text leaves nothing between the bars, so the two can be told apart.
  std::string row(const std::string& id) {
    return query_rows(app.db(),
                      "SELECT part_number, description, category, uom, avg_cost, list_price, qoh, reorder_point, "
                      "preferred_vendor_id, barcode, is_active FROM parts WHERE id = '" +
                          id + "'");
  }
  // The preferred vendor is a foreign key, so tests that set one need a real vendor row.
  std::string vendor(const std::string& name) { return app.ok("create_vendor", {{"input", {{"name", name}}}})["id"]; }

  // Declared before app, so it is constructed first and destroyed last, and the app lives wholly
  // within the pinned time.
  PinnedClock clock;
  App app;
};

TEST_F(Parts, CreateNumbersDefaultsAndAudit) {
  // An empty object is valid input, since no field of a new part is required.
  Json first = create(Json::object());
  EXPECT_EQ(first.dump(), Json({{"id", first["id"]}, {"part_number", "P-1001"}}).dump());
  EXPECT_EQ(row(first["id"]), "P-1001|<null>|<null>|EA|0.0|0.0|0.0|0.0|<null>|<null>|1|\n");
  // The audit row holds what was sent, so the unit is null here although the row above shows EA.
  EXPECT_EQ(audit_rows(app, "part", first["id"]).at(0).new_data,
            R"({"avg_cost":null,"category":null,"description":null,"list_price":null,"part_number":"P-1001",)"
            R"("qoh":null,"reorder_point":null,"uom":null})");
  // No stock and no cost make an opening value of zero, for which no journal entry is written.
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM journal_entries"), 0);

  // Texts are kept as sent; an empty text is not NULL; the vendor and barcode are stored but not audited.
  std::string v = vendor("Steel Co");
  // The null quantity must act like one left out, and the whole number 4 must be stored as the
  // real 4.0.
  Json second = create({{"description", " Bolt "},
                        {"category", ""},
                        {"uom", " kg"},
                        {"list_price", 4},
                        {"reorder_point", 2.5},
                        {"preferred_vendor_id", v},
                        {"barcode", "0042"},
                        {"qoh", nullptr}});
  EXPECT_EQ(second["part_number"], "P-1002");
  EXPECT_EQ(row(second["id"]), "P-1002| Bolt || kg|0.0|4.0|0.0|2.5|" + v + "|0042|1|\n");
  EXPECT_EQ(audit_rows(app, "part", second["id"]).at(0).new_data,
            R"({"avg_cost":null,"category":"","description":" Bolt ","list_price":4.0,"part_number":"P-1002",)"
            R"("qoh":null,"reorder_point":2.5,"uom":" kg"})");
}

TEST_F(Parts, BadInputIsRefusedAndLeavesNothing) {
  const std::string numbers = "Part quantities, costs, and prices must be finite and nonnegative";
  // The cases cover several layers: the sign check, the amount range, the blank unit, the
  // database's foreign key and the parsing of argument types.
  struct Case {
    Json input;
    std::string message;
  } cases[] = {
      {{{"qoh", -1}}, numbers},
      {{{"avg_cost", -0.01}}, numbers},
      {{{"list_price", -5}}, numbers},
      {{{"reorder_point", -1e-9}}, numbers},
      {{{"avg_cost", 1e300}}, "Amount out of range"},  // its cents cannot be held
      {{{"list_price", 1e13}}, "Amount out of range"},
      {{{"uom", "   "}}, "Unit of measure cannot be blank"},
      {{{"uom", ""}}, "Unit of measure cannot be blank"},
      {{{"preferred_vendor_id", "no-such-vendor"}}, "FOREIGN KEY constraint failed"},
      {{{"qoh", "10"}}, "invalid args `input` for command `create_part`: invalid type: string \"10\", expected f64"},
      {{{"barcode", 42}},
       "invalid args `input` for command `create_part`: invalid type: integer `42`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(app.err("create_part", {{"input", c.input}}), c.message) << c.input.dump();
  // Leaving out the input altogether is an error, unlike sending an empty object.
  EXPECT_EQ(app.err("create_part", Json::object()),
            "invalid args `input` for command `create_part`: command create_part missing required key input");
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM parts"), 0);
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM audit_log"), 0);
  // SQLite turns autocommit off while a savepoint or transaction is open, so a nonzero value shows
  // that the failures left none behind.
  EXPECT_TRUE(sqlite3_get_autocommit(app.db().getHandle()));

  // Minus zero and nulls pass; the counter was never advanced by the failures.
  Json p = create({{"qoh", -0.0}, {"list_price", nullptr}});
  // The unknown vendor failed after its number had been drawn, so P-1001 is free here only because
  // the rollback covers the counter too.
  EXPECT_EQ(p["part_number"], "P-1001");

  // The same checks guard an update, before anything is looked up.
  for (const auto& c : {Json{{"id", p["id"]}, {"avg_cost", -1}}, Json{{"id", "nope"}, {"list_price", -1}}})
    EXPECT_EQ(update_err(c), numbers);
  // This check comes after the lookup in update_part, so it needs an existing part to be reached.
  EXPECT_EQ(update_err({{"id", p["id"]}, {"uom", "\t "}}), "Unit of measure cannot be blank");
  EXPECT_EQ(update_err({{"id", "nope"}, {"description", "x"}}), "Part not found");
  EXPECT_EQ(update_err({{"description", "x"}}), "invalid args `input` for command `update_part`: missing field `id`");
}

TEST_F(Parts, PartialUpdateChangesOnlyWhatIsGiven) {
  std::string v = vendor("Steel Co");
  Json p = create({{"description", "Bolt"},
                   {"category", "HW"},
                   {"list_price", 1.5},
                   {"preferred_vendor_id", v},
                   {"barcode", "0042"}});
  const std::string id = p["id"];

  // One field is sent, and the comparison of the whole row shows that the others stayed.
  update({{"id", id}, {"list_price", 2}});
  EXPECT_EQ(row(id), "P-1001|Bolt|HW|EA|0.0|2.0|0.0|0.0|" + v + "|0042|1|\n");
  // The audit names fields that were not sent as null; it does not repeat their stored values.
  EXPECT_EQ(audit_rows(app, "part", id).back().new_data,
            R"({"avg_cost":null,"barcode":null,"category":null,"description":null,"list_price":2.0,)"
            R"("preferred_vendor_id":null,"qoh":null,"reorder_point":null,"uom":null})");

  // Null keeps the plain fields and clears the vendor and the barcode.
  update({{"id", id}, {"description", nullptr}, {"barcode", nullptr}, {"preferred_vendor_id", nullptr}});
  EXPECT_EQ(row(id), "P-1001|Bolt|HW|EA|0.0|2.0|0.0|0.0|<null>|<null>|1|\n");

  // The empty category is a value and replaces "HW", where the null description above kept "Bolt".
  update({{"id", id}, {"barcode", "0043"}, {"preferred_vendor_id", v}, {"category", ""}, {"reorder_point", 7}});
  EXPECT_EQ(row(id), "P-1001|Bolt||EA|0.0|2.0|0.0|7.0|" + v + "|0043|1|\n");
  EXPECT_EQ(audit_rows(app, "part", id).back().new_data,
            R"({"avg_cost":null,"barcode":"0043","category":"","description":null,"list_price":null,)"
            R"("preferred_vendor_id":")" +
                v + R"(","qoh":null,"reorder_point":7.0,"uom":null})");
  EXPECT_EQ(update_err({{"id", id}, {"preferred_vendor_id", "ghost"}}), "FOREIGN KEY constraint failed");
  // The refused vendor leaves the row as it was before the call.
  EXPECT_EQ(row(id), "P-1001|Bolt||EA|0.0|2.0|0.0|7.0|" + v + "|0043|1|\n");
}

TEST_F(Parts, StockIsNotEditedHereAndUnitsStayOnceUsed) {
  const std::string stock_msg = "Use Adjust Inventory to change stock quantities with an audit trail";
  const std::string unit_msg =
      "Cannot relabel units on stocked or referenced parts. Create a separate part in the required stock unit; "
      "changing the label does not convert quantities.";
  // Four pieces in stock but no history rows, so the quantity alone must hold the unit.
  std::string stocked = create({{"qoh", 4}, {"avg_cost", 1}})["id"];
  std::string empty = create(Json::object())["id"];

  // Sending back the stored quantity is accepted, so a form may return the field unchanged.
  update({{"id", stocked}, {"qoh", 4}});
  EXPECT_EQ(update_err({{"id", stocked}, {"qoh", 5}}), stock_msg);
  // Even a tiny difference from zero is refused, because the comparison has no tolerance.
  EXPECT_EQ(update_err({{"id", empty}, {"qoh", 0.0001}}), stock_msg);

  // Letter case and surrounding spaces are a relabel of nothing, even with stock.
  update({{"id", stocked}, {"uom", " ea "}});
  // The new spelling is stored with its spaces; trimming is used for the comparison alone.
  EXPECT_EQ(query_rows(app.db(), "SELECT uom FROM parts WHERE id = '" + stocked + "'"), " ea |\n");
  EXPECT_EQ(update_err({{"id", stocked}, {"uom", "KG"}}), unit_msg);
  // With no stock and no references, a real change of unit goes through.
  update({{"id", empty}, {"uom", "KG"}});

  // Any history in the unit fixes it: movements, lots, BOMs, purchasing, sales, quotes, invoices, returns.
  app.db().exec(
      "INSERT INTO customers (id, customer_number, name) VALUES ('c', 'C-1', 'Acme');"
      "INSERT INTO vendors (id, vendor_code, name) VALUES ('v', 'V-1', 'Steel');");
  // Each entry inserts a row that refers to the part, preceded by the parent document where one is
  // needed. The {p} marks where the part's id goes.
  const std::vector<std::string> histories = {
      "INSERT INTO inventory_adjustments (id, part_id, adj_type, qty_delta) VALUES ('a', '{p}', 'receipt', 1)",
      "INSERT INTO lot_numbers (id, part_id) VALUES ('l', '{p}')",
      "INSERT INTO boms (id, bom_number, output_part_id) VALUES ('b', 'B-1', '{p}')",
      "INSERT INTO part_purchase_units (part_id, purchase_uom, stock_uom, stock_per_purchase) "
      "VALUES ('{p}', 'BOX', 'KG', 10)",
      "INSERT INTO native_purchase_orders (id, po_number, vendor_id) VALUES ('po', 'PO-1', 'v');"
      "INSERT INTO native_po_lines (id, po_id, part_id) VALUES ('pol', 'po', '{p}')",
      "INSERT INTO sales_orders (id, order_number, customer_id) VALUES ('so', 'SO-1', 'c');"
      "INSERT INTO sales_order_lines (id, sales_order_id, part_id) VALUES ('sol', 'so', '{p}')",
      "INSERT INTO quotes (id, quote_number, customer_id) VALUES ('q', 'Q-1', 'c');"
      "INSERT INTO quote_lines (id, quote_id, part_id) VALUES ('ql', 'q', '{p}')",
      "INSERT INTO invoices (id, invoice_number, customer_id) VALUES ('i', 'I-1', 'c');"
      "INSERT INTO invoice_lines (id, invoice_id, part_id) VALUES ('il', 'i', '{p}')",
  };
  // Taken by value, since the replacement below edits the text.
  for (std::string sql : histories) {
    // A fresh part with no stock, so a refusal can come only from the inserted history.
    std::string id = create(Json::object())["id"];
    // The loop ends once no mark is left, because the id put in its place does not contain one.
    for (size_t at; (at = sql.find("{p}")) != std::string::npos;) sql.replace(at, 3, id);
    // The savepoint lets the history be removed again without touching the part.
    app.db().exec("SAVEPOINT history");
    app.db().exec(sql);
    EXPECT_EQ(update_err({{"id", id}, {"uom", "LB"}}), unit_msg) << sql;
    // ROLLBACK TO undoes the inserts but leaves the savepoint open, so RELEASE has to follow.
    app.db().exec("ROLLBACK TO history; RELEASE history");
    // The same change now succeeds, which shows that the history row was the reason for the
    // refusal.
    update({{"id", id}, {"uom", "LB"}});
  }
}

TEST_F(Parts, DeleteDeactivatesAgainAndAgain) {
  std::string id = create({{"description", "Bolt"}})["id"];
  EXPECT_EQ(app.err("delete_part", {{"id", "nope"}}), "Part not found");
  EXPECT_TRUE(app.ok("delete_part", {{"id", id}}).is_null());
  // The second call finds the inactive row by its id and succeeds like the first.
  EXPECT_TRUE(app.ok("delete_part", {{"id", id}}).is_null());
  auto rows = audit_rows(app, "part", id);
  // One row for the creation and one for each of the two deactivations, so the repeat is audited
  // as well.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].action, "delete");
  EXPECT_EQ(rows[2].new_data, "NULL");
  // The list leaves out inactive parts unless they are asked for.
  EXPECT_EQ(app.ok("list_parts").size(), 0u);
  // An inactive part can still be edited.
  update({{"id", id}, {"description", "Old bolt"}});
  // The last column is still 0: editing a part does not reactivate it.
  EXPECT_EQ(row(id), "P-1001|Old bolt|<null>|EA|0.0|0.0|0.0|0.0|<null>|<null>|0|\n");
}

TEST_F(Parts, RequestKeysReplayOnceAndRefuseOtherData) {
  // Two pieces at 3 have an opening value of 6, so a creation that ran twice would show as a
  // second journal entry as well as a second part.
  Json args = {{"input", {{"description", "Bolt"}, {"qoh", 2}, {"avg_cost", 3}}}, {"requestKey", "k-1"}};
  Json first = app.ok("create_part", args);
  EXPECT_EQ(app.ok("create_part", args), first);
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM parts"), 1);
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM journal_entries"), 1);
  // The payload lists the fields in declared order with null for those not sent, and the result is
  // the very text of the first answer.
  EXPECT_EQ(query_rows(app.db(), "SELECT scope, payload, result FROM mutation_receipts"),
            R"(create_part|{"description":"Bolt","category":null,"uom":null,"avg_cost":3.0,"list_price":null,)"
            R"("qoh":2.0,"reorder_point":null,"preferred_vendor_id":null,"barcode":null}|)" +
                first.dump() + "|\n");

  const std::string used = "Request key was already used for different data";
  EXPECT_EQ(app.err("create_part", {{"input", {{"description", "Nut"}}}, {"requestKey", "k-1"}}), used);
  // The key was used by create_part, yet update_part is refused too: a key is not free again for
  // another command.
  EXPECT_EQ(app.err("update_part", {{"input", {{"id", first["id"]}}}, {"requestKey", "k-1"}}), used);
  // The no-break space counts as blank too, so nothing is left of this key after trimming.
  EXPECT_EQ(app.err("create_part", {{"input", Json::object()}, {"requestKey", " \t\u00a0"}}), "Empty request key");

  // Raising the average from 3 to 4 with two pieces in stock moves their value from 6 to 8, so the
  // update must post an entry.
  Json upd = {{"input", {{"id", first["id"]}, {"avg_cost", 4}}}, {"requestKey", "k-2"}};
  EXPECT_TRUE(app.ok("update_part", upd).is_null());
  EXPECT_TRUE(app.ok("update_part", upd).is_null());
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM journal_entries"), 2);  // one revaluation, not two
  // The stored result is the JSON text null; an SQL NULL would print as <null>.
  EXPECT_EQ(query_rows(app.db(), "SELECT payload, result FROM mutation_receipts WHERE request_key = 'k-2'"),
            R"({"id":")" + first["id"].get<std::string>() +
                R"(","description":null,"category":null,"uom":null,"avg_cost":4.0,"list_price":null,"qoh":null,)"
                R"("reorder_point":null,"preferred_vendor_id":null,"barcode":null}|null|)"
                "\n");

  // A failed operation keeps no receipt, so the same key works once the cause is gone.
  Json bad = {{"input", {{"preferred_vendor_id", "ghost"}}}, {"requestKey", "k-3"}};
  EXPECT_EQ(app.err("create_part", bad), "FOREIGN KEY constraint failed");
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM mutation_receipts WHERE request_key = 'k-3'"), 0);
  // The vendor's id makes this a different payload from the failed call. It is accepted under the
  // same key because no receipt was kept to compare it with.
  bad["input"]["preferred_vendor_id"] = vendor("Steel");
  // The number follows P-1001 directly, since the failed attempt gave its own back.
  EXPECT_EQ(app.ok("create_part", bad)["part_number"], "P-1002");
}

TEST_F(Parts, SessionGateAndAuditUser) {
  std::string readonly = session_with_role(app, "readonly");
  std::string user = session_with_role(app, "user");
  // Created without a session, which the app accepts here; the audit row then has no user.
  std::string id = create(Json::object())["id"];
  const std::string refused = "Insufficient permissions: user required, you have readonly";
  EXPECT_EQ(app.err("create_part", {{"input", Json::object()}, {"sessionId", readonly}}), refused);
  EXPECT_EQ(app.err("update_part", {{"input", {{"id", id}}}, {"sessionId", readonly}}), refused);
  EXPECT_EQ(app.err("delete_part", {{"id", id}, {"sessionId", readonly}}), refused);
  // An unknown session has its own message and is not treated like a call without one.
  EXPECT_EQ(app.err("create_part", {{"input", Json::object()}, {"sessionId", "made-up"}}),
            "Session expired or invalid");
  // Reading needs no more than the readonly role.
  EXPECT_EQ(app.ok("list_parts", {{"sessionId", readonly}}).size(), 1u);

  app.ok("update_part", {{"input", {{"id", id}, {"description", "x"}}}, {"sessionId", user}});
  auto rows = audit_rows(app, "part", id);
  EXPECT_EQ(rows.front().user_id, "");
  // The update ran under a session, so its audit row names a user.
  EXPECT_NE(rows.back().user_id, "");
  // The refused creations added no part.
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM parts"), 1);
}

}  // namespace
}  // namespace plixa::test
