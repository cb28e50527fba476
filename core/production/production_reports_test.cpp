// Production reports, rework dispositions, the production history and completing a work order, through the
// dispatcher: the material cost split, stock and average cost, the journal entry, the receipts of the
// correction frame, refusals that leave nothing behind, and the automatic completion.
#include <sqlite3.h>

#include <limits>

#include "core/production/work_order_fixture.h"
#include "tests/support/webhook_receiver.h"

namespace plixa::test {
namespace {

// Drives the commands through the inherited app and reads the results straight from the tables, so
// the tests check stored rows as well as answers. The helpers return query results as text, with a
// bar after each column and a newline after each row.
class Production : public WorkOrderTest {
 public:
  // An in-progress work order of `qty` from the BOM.
  std::string started(const std::string& bom_id, double qty) {
    // The order has to be started, because reports are refused on a draft.
    std::string id = work_order(bom_id, qty);
    app.ok("start_work_order", {{"id", id}});
    return id;
  }

  // Kept apart from the call so that tests can change or add keys, such as requestKey, or expect
  // an error from the same arguments.
  static Json report_args(const std::string& wo_id, double good, double scrap, double rework,
                          const std::string& reason = "Shift 1") {
    return Json{{"woId", wo_id}, {"goodQty", good}, {"scrapQty", scrap}, {"reworkQty", rework}, {"reason", reason}};
  }
  // The command answers with the new report's id, which the tests use as the source id of the
  // entry and the reference of the movements.
  std::string report(const std::string& wo_id, double good, double scrap, double rework,
                     const std::string& reason = "Shift 1") {
    return app.ok("report_production", report_args(wo_id, good, scrap, rework, reason)).get<std::string>();
  }
  // The command answers null, so a test that needs the disposition's id has to query for it.
  void resolve(const std::string& report_id, double good, double scrap, const std::string& reason = "Reworked") {
    EXPECT_TRUE(
        app.ok("resolve_rework", {{"reportId", report_id}, {"goodQty", good}, {"scrapQty", scrap}, {"reason", reason}})
            .is_null());
  }

  // The lines of the entries posted for a source id: account number, debit, credit, description.
  std::string journal(const std::string& source_id) {
    // Sorting by sort_order shows the lines in the order in which the posting code pushed them:
    // for a report the components first, then output, scrap and rework.
    return rows(
        "SELECT e.source_type, a.account_number, l.debit, l.credit, l.description FROM journal_entry_lines l "
        "JOIN journal_entries e ON e.id = l.journal_entry_id JOIN accounts a ON a.id = l.account_id "
        "WHERE e.source_id = '" +
        source_id + "' ORDER BY e.rowid, l.sort_order");
  }
  // The second column is 1 once a completion time is set, so a status changed without its time
  // would show.
  std::string status(const std::string& wo_id) {
    return rows("SELECT status, completed_at IS NOT NULL FROM work_orders WHERE id = '" + wo_id + "'");
  }
  std::string stock(const std::string& part_id) {
    return rows("SELECT qoh, avg_cost FROM parts WHERE id = '" + part_id + "'");
  }
  // Everything a report or a disposition writes, to show that a refusal wrote none of it.
  std::string footprint() {
    // Row counts alone would miss an issue that changed a part and was only half undone, so the
    // quantities and averages of all parts and the status of all orders are included.
    return rows(
        "SELECT (SELECT COUNT(*) FROM production_reports), (SELECT COUNT(*) FROM rework_dispositions), "
        "(SELECT COUNT(*) FROM inventory_adjustments), (SELECT COUNT(*) FROM journal_entries), "
        "(SELECT COUNT(*) FROM mutation_receipts), (SELECT group_concat(qoh || ':' || avg_cost) FROM parts), "
        "(SELECT group_concat(status) FROM work_orders)");
  }
  // SQLite leaves autocommit mode while a transaction or an outer savepoint is open. True after a
  // refusal therefore shows that no savepoint was left behind.
  bool autocommit() { return sqlite3_get_autocommit(app.db().getHandle()) != 0; }

  // The worked example: yield 2, part A on two lines (1 and 2), part B on one (1); A at 1.25, B at 2.10; the
  // output holds 10 at 2.00.
  std::string a = part("A-1", 1.25, 100.0);
  // Both parts are created along with the fixture object, so each test of this class starts with
  // them in stock.
  std::string b = part("B-1", 2.10, 100.0);
  std::string example_bom() {
    // The output needs stock at a cost of its own; from an empty stock the receipt would not show
    // that old and new value are averaged.
    set_avg_cost(output, 2.0);
    exec("UPDATE parts SET qoh = 10 WHERE id = '" + output + "'");
    // Part A is on two lines on purpose: the report must issue it once, for the sum of both.
    return bom(output, {{a, 1}, {a, 2}, {b, 1}}, 2.0);
  }
  // A BOM of one unit of `component` per unit of output.
  std::string unit_bom(const std::string& component) { return bom(output, {{component, 1}}); }
};

TEST_F(Production, TheWorkedExampleSplitsTheMaterialCostAndReceivesTheGoodUnitsAtCost) {
  // Ten are ordered and eight reported, so the order has to stay open.
  std::string wo = started(example_bom(), 10);
  std::string id = report(wo, 6, 1, 1);
  // A UUID in text form has 36 characters.
  EXPECT_EQ(id.size(), 36u);

  // Material is 15.00 for A plus 8.40 for B. Good takes 6/8 of 23.40, which is 17.55, and rework
  // takes half of the remaining 5.85, rounded up to 2.93.
  EXPECT_EQ(rows("SELECT wo_id = '" + wo +
                 "', good_qty, scrap_qty, rework_qty, material_cost, rework_cost, reason FROM production_reports"),
            "1|6.0|1.0|1.0|23.4|2.93|Shift 1|\n");
  // A is consumed 3 x 8 / 2 = 12, B 1 x 8 / 2 = 4; the output averages (2.00 x 10 + 17.55) / 16.
  EXPECT_EQ(stock(a), "88.0|1.25|\n");
  EXPECT_EQ(stock(b), "96.0|2.1|\n");
  EXPECT_EQ(stock(output), "16.0|2.346875|\n");
  // The issues come first, in BOM order, and carry the report's reason. The receipt has its own
  // fixed reason, and its unit cost is the average after the receipt, not the 17.55 / 6 of the
  // units received.
  EXPECT_EQ(rows("SELECT part_id = '" + a + "', part_id = '" + output +
                 "', adj_type, qty_delta, reason, unit_cost FROM inventory_adjustments WHERE reference = '" + id +
                 "' ORDER BY rowid"),
            "1|0|issue|-12.0|Shift 1|1.25|\n"
            "0|0|issue|-4.0|Shift 1|2.1|\n"
            "0|1|receipt|6.0|Production output|2.346875|\n");
  // The debits 17.55 + 2.92 + 2.93 equal the credits 15.00 + 8.40. Scrap has 2.92 because it is
  // the remainder after rework was rounded.
  EXPECT_EQ(journal(id),
            "production_report|1200|0.0|15.0|Shift 1|\n"
            "production_report|1200|0.0|8.4|Shift 1|\n"
            "production_report|1200|17.55|0.0|Shift 1|\n"
            "production_report|5150|2.92|0.0|Shift 1|\n"
            "production_report|1250|2.93|0.0|Shift 1|\n");
  EXPECT_EQ(rows("SELECT description FROM journal_entries WHERE source_id = '" + id + "'"), "Shift 1|\n");
  // Two units are still unreported and one is held, so neither condition for completion is met.
  EXPECT_EQ(status(wo), "in_progress|0|\n");

  // The back-posting of plain issues leaves the report's component issues alone.
  app.ok("sync_gl");
  // Any entry of another source type would mean that the component issues had been posted a second
  // time.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM journal_entries WHERE source_type <> 'production_report'"), "0|\n");
}

TEST_F(Production, TheSplitPutsEachRoundedShareWhereItBelongs) {
  // M = 10.00 per three units in every case (one unit consumes one part at 10/3).
  std::string c = part("C-1", 10.0 / 3.0, 100.0);
  // In the first case good takes 3.33 and leaves 6.67; half of that, 3.335, rounds to 3.34 for
  // rework, and scrap keeps 3.33. In the last one good takes nothing, rework takes a third of
  // 10.00 and scrap the remaining 6.67.
  struct Case {
    double good, scrap, rework;
    const char* lines;  // 1200 debit (good), 5150 (scrap), 1250 (rework); zero lines are dropped
  } cases[] = {
      {1, 1, 1, "1200|3.33|0.0|\n5150|3.33|0.0|\n1250|3.34|0.0|\n"},
      {3, 0, 0, "1200|10.0|0.0|\n"},
      {0, 3, 0, "5150|10.0|0.0|\n"},
      {0, 0, 3, "1250|10.0|0.0|\n"},
      {-0.0, 2, 1, "5150|6.67|0.0|\n1250|3.33|0.0|\n"},  // negative zero counts as zero
  };
  for (const Case& k : cases) {
    std::string wo = started(unit_bom(c), 3);
    // All the cases receive into the same output part, so its stock grows from case to case and
    // only the difference can be compared.
    double output_qoh = app.db().execAndGet("SELECT qoh FROM parts WHERE id = '" + output + "'").getDouble();
    std::string id = report(wo, k.good, k.scrap, k.rework);
    // Component and output inventory share account 1200. The filter on debits leaves out the
    // component's credit, so a 1200 line here is the good units' share.
    EXPECT_EQ(rows("SELECT a.account_number, l.debit, l.credit FROM journal_entry_lines l JOIN journal_entries e "
                   "ON e.id = l.journal_entry_id JOIN accounts a ON a.id = l.account_id WHERE e.source_id = '" +
                   id + "' AND l.debit > 0 ORDER BY l.sort_order"),
              k.lines)
        << k.good << "/" << k.scrap << "/" << k.rework;
    // Whatever the split, the credit is the full material cost of three units.
    EXPECT_EQ(rows("SELECT SUM(credit) FROM journal_entry_lines l JOIN journal_entries e ON e.id = "
                   "l.journal_entry_id WHERE e.source_id = '" +
                   id + "'"),
              "10.0|\n");
    // Without good units nothing is received.
    double received = app.db().execAndGet("SELECT qoh FROM parts WHERE id = '" + output + "'").getDouble() - output_qoh;
    // In the case with negative zero the difference is 0.0, which compares equal to -0.0.
    EXPECT_DOUBLE_EQ(received, k.good);
    EXPECT_EQ(
        rows("SELECT COUNT(*) FROM inventory_adjustments WHERE adj_type = 'receipt' AND reference = '" + id + "'"),
        k.good > 0 ? "1|\n" : "0|\n");
  }
}

// The output starts with 2 units at 4.00, a value of 8.00 that must stay the same while units are
// added at no cost.
TEST_F(Production, AReportWithoutMaterialCostPostsNothingAndStillReceivesTheGoodUnits) {
  set_avg_cost(output, 4.0);
  exec("UPDATE parts SET qoh = 2 WHERE id = '" + output + "'");
  std::string free_part = part("F-1", 0.0, 50.0);
  // Two ways to a material cost of 0: a BOM with no lines, where nothing is issued, and a
  // component that is issued but has an average cost of 0.
  for (const std::string& bom_id : {bom(output, {}), unit_bom(free_part)}) {
    std::string wo = started(bom_id, 2);
    std::string id = report(wo, 2, 0, 0);
    EXPECT_EQ(rows("SELECT material_cost, rework_cost FROM production_reports WHERE id = '" + id + "'"), "0.0|0.0|\n");
    // With all amounts at 0 there is no entry, not an entry with empty lines.
    EXPECT_EQ(journal(id), "");
    EXPECT_EQ(status(wo), "complete|1|\n");
  }
  // Received at value 0 twice: (4.00 x 2) / 4, then 8 / 6.
  EXPECT_EQ(stock(output), "6.0|" + app.db().execAndGet("SELECT CAST(8.0 / 6.0 AS TEXT)").getString() + "|\n");
}

TEST_F(Production, RefusalsLeaveNothingBehind) {
  std::string short_part = part("S-1", 1.0, 2.0);
  std::string zero_bom = bom(output, {{rod, 1}});
  // The zero is written by SQL after the BOM is built, so that the report itself meets it; the
  // same goes for the yield below.
  exec("UPDATE bom_lines SET qty = 0 WHERE bom_id = '" + zero_bom + "'");
  std::string no_yield = unit_bom(rod);
  exec("UPDATE boms SET qty_produced = 0 WHERE id = '" + no_yield + "'");

  std::string wo = started(unit_bom(rod), 5);
  std::string draft = work_order(unit_bom(rod), 5);
  std::string zero_wo = started(zero_bom, 5);
  std::string no_yield_wo = started(no_yield, 5);
  std::string short_wo = started(unit_bom(short_part), 5);
  // Taken after all orders are set up, so that any difference later comes from a refused report.
  std::string before = footprint();

  // The quantities sit close around the tolerance: 0.000002 too much on the order is refused,
  // while 2.0000005 from a stock of 2 passes the report's own check and is stopped by the movement
  // engine. The last two cases fail on their arguments, one missing and one of the wrong type.
  struct Case {
    Json args;
    std::string error;
  } cases[] = {
      {report_args(wo, 1, 0, 0, " \t\n"), "A reason is required"},
      {report_args(wo, 1, -1, 0), "Quantities must be finite and nonnegative"},
      {report_args(wo, 1, 0, std::numeric_limits<double>::infinity()), "Quantities must be finite and nonnegative"},
      {report_args(wo, 0, 0, 0), "Enter at least one unit to report"},
      {report_args("nope", 1, 0, 0), "Query returned no rows"},
      {report_args(draft, 1, 0, 0), "Work order must be in progress"},
      {report_args(wo, 3, 2, 0.000002), "Reported quantities exceed the work order's remaining quantity"},
      {report_args(zero_wo, 1, 0, 0), "Insufficient or invalid component quantity"},
      {report_args(no_yield_wo, 1, 0, 0), "BOM output quantity must be positive"},
      {report_args(short_wo, 3, 0, 0), "Insufficient or invalid component quantity"},
      // Within the report's tolerance of the stock, but the engine refuses to go below zero.
      {report_args(short_wo, 2.0000005, 0, 0), "Insufficient stock: available 2, requested change -2.0000005"},
      {Json{{"woId", wo}, {"goodQty", 1}, {"scrapQty", 0}, {"reworkQty", 0}},
       "invalid args `reason` for command `report_production`: command report_production missing required key "
       "reason"},
      {Json{{"woId", wo}, {"goodQty", "1"}, {"scrapQty", 0}, {"reworkQty", 0}, {"reason", "x"}},
       "invalid args `goodQty` for command `report_production`: invalid type: string \"1\", expected f64"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app.err("report_production", c.args), c.error) << c.args.dump();
    EXPECT_EQ(footprint(), before) << c.args.dump();
    // Checked for each case, since a savepoint left open would also enclose the cases that follow.
    EXPECT_TRUE(autocommit());
  }
}

TEST_F(Production, LedgerRefusalsComeAfterTheMovementsAndRollThemBack) {
  // The quantities are valid and rod is in stock, so the report gets as far as the posting and has
  // movements to undo.
  std::string wo = started(unit_bom(rod), 5);
  std::string before = footprint();
  // Locks the current month in local time, the month the posting is refused for.
  exec(
      "INSERT INTO fiscal_periods (id, year, month, is_locked) VALUES ('p', CAST(strftime('%Y', 'now', "
      "'localtime') AS INTEGER), CAST(strftime('%m', 'now', 'localtime') AS INTEGER), 1)");
  EXPECT_EQ(app.err("report_production", report_args(wo, 1, 0, 0)), "Current accounting period is locked");
  EXPECT_EQ(footprint(), before);
  // The lock has to go before the next part, or its error would hide the ones about accounts.
  exec("DELETE FROM fiscal_periods");

  // Every account is looked up, even for a zero share.
  for (const char* number : {"5150", "1250", "1200"}) {
    // The report has only good units, so 5150 and 1250 would get 0 and are still required. Account
    // 1200 is needed as the inventory account of the parts.
    exec(std::string("UPDATE accounts SET is_active = 0 WHERE account_number = '") + number + "'");
    EXPECT_EQ(app.err("report_production", report_args(wo, 1, 0, 0)),
              std::string("System account ") + number + " not found — chart of accounts may need setup");
    // Each account is switched on again so that the next round fails on its own account only.
    exec(std::string("UPDATE accounts SET is_active = 1 WHERE account_number = '") + number + "'");
    EXPECT_EQ(footprint(), before);
  }
  EXPECT_TRUE(autocommit());
}

TEST_F(Production, TheRemainderCompletesTheWorkOrderUnlessReworkIsHeld) {
  std::string wo = started(unit_bom(rod), 4);
  // 1.5 good and 0.5 scrap use up 2 of the 4 ordered, which leaves exactly 2.
  report(wo, 1.5, 0.5, 0);
  EXPECT_EQ(status(wo), "in_progress|0|\n");
  report(wo, 2, 0, 0);  // exactly the remainder
  EXPECT_EQ(status(wo), "complete|1|\n");
  // The status is checked before the quantity, so a completed order is refused for its status and
  // not for having nothing left.
  EXPECT_EQ(app.err("report_production", report_args(wo, 1, 0, 0)), "Work order must be in progress");

  std::string held = started(unit_bom(rod), 4);
  // All 4 units are reported here, and only the 2 held ones keep the order open.
  std::string id = report(held, 2, 0, 2);
  EXPECT_EQ(status(held), "in_progress|0|\n");
  // Held units take up the order's quantity, so even a tiny further report above the tolerance is
  // too much.
  EXPECT_EQ(app.err("report_production", report_args(held, 0.000002, 0, 0)),
            "Reported quantities exceed the work order's remaining quantity");
  EXPECT_EQ(app.err("cancel_work_order", {{"id", held}}), "Resolve held rework before cancelling this work order");
  // One of two held units is resolved: still open. The second one, resolved as scrap, completes
  // the order, as scrap settles held units just as good does.
  resolve(id, 1, 0);
  EXPECT_EQ(status(held), "in_progress|0|\n");
  resolve(id, 0, 1);
  EXPECT_EQ(status(held), "complete|1|\n");
}

TEST_F(Production, TheRequestKeyMakesAReportHappenOnce) {
  std::string wo = started(unit_bom(rod), 10);
  // The spaces around the reason and the key are deliberate: both must be stored unchanged.
  Json args = report_args(wo, 1, 0, 0, " kept as sent ");
  args["requestKey"] = " k1 ";
  std::string id = app.ok("report_production", args).get<std::string>();
  // 1 and 1.0 are the same request.
  Json same = args;
  same["goodQty"] = 1.0;
  // The repeated call answers with the first report's id instead of creating another.
  EXPECT_EQ(app.ok("report_production", same), id);
  EXPECT_EQ(rows("SELECT COUNT(*), reason FROM production_reports"), "1| kept as sent |\n");
  // The payload lists the arguments in a fixed order with quantities as floating-point numbers,
  // which is why 1 and 1.0 match. The result is stored as JSON, hence the quotes around the id.
  EXPECT_EQ(rows("SELECT request_key, scope, payload, result FROM mutation_receipts"),
            " k1 |report_production|[\"" + wo + "\",1.0,0.0,0.0,\" kept as sent \"]|\"" + id + "\"|\n");

  Json changed_reason = args;
  changed_reason["reason"] = "other";
  Json changed_qty = args;
  changed_qty["goodQty"] = 1.5;
  // The same key under another command is refused as well: a receipt belongs to one command and
  // one set of arguments.
  Json other_command = {
      {"reportId", wo}, {"goodQty", 1}, {"scrapQty", 0}, {"reason", " kept as sent "}, {"requestKey", " k1 "}};
  EXPECT_EQ(app.err("report_production", changed_reason), "Request key was already used for different data");
  EXPECT_EQ(app.err("report_production", changed_qty), "Request key was already used for different data");
  EXPECT_EQ(app.err("resolve_rework", other_command), "Request key was already used for different data");
  Json blank = args;
  // A key of nothing but spaces is an error and is not treated as a missing key.
  blank["requestKey"] = "   ";
  EXPECT_EQ(app.err("report_production", blank), "Empty request key");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM production_reports"), "1|\n");

  // Without a key, or with a null one, every call runs.
  Json unkeyed = report_args(wo, 1, 0, 0);
  app.ok("report_production", unkeyed);
  unkeyed["requestKey"] = nullptr;
  app.ok("report_production", unkeyed);
  // One report from the keyed calls above and two from the calls without a key.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM production_reports"), "3|\n");

  // A refused call keeps no receipt; the corrected call under the same key runs.
  Json refused = report_args(wo, 1, 0, 0, "  ");
  refused["requestKey"] = "k2";
  EXPECT_EQ(app.err("report_production", refused), "A reason is required");
  // The key would be refused for different data if the failed call had left a receipt, as the
  // reason is now another one.
  refused["reason"] = "fixed";
  std::string second = app.ok("report_production", refused).get<std::string>();
  EXPECT_NE(second, id);
  // One receipt each for the two keys that led to a report; the calls without a key left none.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM mutation_receipts"), "2|\n");
  EXPECT_TRUE(autocommit());
}

TEST_F(Production, DispositionsMoveTheHeldCostOutOfReworkToTheCent) {
  // Three units held at 10.00, resolved one at a time: 3.33, 3.33, then the 3.34 that is left.
  std::string c = part("C-1", 10.0 / 3.0, 100.0);
  // The order is for exactly three units, so it can complete as soon as the last held one is
  // resolved.
  std::string wo = started(unit_bom(c), 3);
  std::string id = report(wo, 0, 0, 3);
  resolve(id, 1, 0);
  resolve(id, 1, 0, "  second pass ");
  resolve(id, 0, 1);
  // A third of 10.00 rounds to 3.33 twice; the last disposition takes the remaining 3.34 instead
  // of a third 3.33, which would leave a cent behind.
  EXPECT_EQ(rows("SELECT good_qty, scrap_qty, material_cost, reason FROM rework_dispositions ORDER BY rowid"),
            "1.0|0.0|3.33|Reworked|\n1.0|0.0|3.33|  second pass |\n0.0|1.0|3.34|Reworked|\n");
  // Summed by account, 6.66 into stock and 3.34 into scrap match the 10.00 taken out of rework.
  EXPECT_EQ(rows("SELECT e.source_type, a.account_number, SUM(l.debit), SUM(l.credit) FROM journal_entry_lines l "
                 "JOIN journal_entries e ON e.id = l.journal_entry_id JOIN accounts a ON a.id = l.account_id "
                 "WHERE e.source_type = 'rework_disposition' GROUP BY a.account_number ORDER BY a.account_number"),
            "rework_disposition|1200|6.66|0.0|\nrework_disposition|1250|0.0|10.0|\n"
            "rework_disposition|5150|3.34|0.0|\n");
  EXPECT_EQ(rows("SELECT description FROM journal_entries WHERE source_type = 'rework_disposition' ORDER BY rowid"),
            "Reworked|\n  second pass |\nReworked|\n");
  // Good units come in at their share; the reference is the disposition.
  EXPECT_EQ(rows("SELECT r.qty_delta, r.reason, r.reference = d.id FROM inventory_adjustments r JOIN "
                 "rework_dispositions d ON d.id = r.reference ORDER BY r.rowid"),
            "1.0|Production output|1|\n1.0|Production output|1|\n");
  // Two units received for 6.66 in total average 3.33.
  EXPECT_EQ(stock(output), "2.0|3.33|\n");
  EXPECT_EQ(status(wo), "complete|1|\n");
  // Nothing is held any more, and 0.00001 is above the tolerance.
  EXPECT_EQ(app.err("resolve_rework", {{"reportId", id}, {"goodQty", 0.00001}, {"scrapQty", 0}, {"reason", "x"}}),
            "Disposition exceeds quantity held for rework");

  // At once, good 2 and scrap 1 move the whole 10.00: 6.67 to stock, 3.33 to scrap.
  std::string wo2 = started(unit_bom(c), 3);
  std::string id2 = report(wo2, 0, 0, 3);
  // The units add up to 2.9999995, short of 3 by less than the tolerance, so the full 10.00 is
  // moved and not a proportional part of it.
  resolve(id2, 2, 0.9999995);  // within the tolerance of the held units: it clears the report
  // The query helper adds a bar and a newline after the id; the first 36 characters are the id
  // alone.
  EXPECT_EQ(journal(rows("SELECT id FROM rework_dispositions WHERE report_id = '" + id2 + "'").substr(0, 36)),
            "rework_disposition|1250|0.0|10.0|Reworked|\n"
            "rework_disposition|1200|6.67|0.0|Reworked|\n"
            "rework_disposition|5150|3.33|0.0|Reworked|\n");
}

TEST_F(Production, DispositionRefusalsLeaveNothingBehind) {
  std::string c = part("C-1", 2.0, 100.0);
  std::string wo = started(unit_bom(c), 10);
  // This report holds no rework, so a disposition of it must be refused although another report of
  // the same order has units held.
  std::string none_held = report(wo, 2, 0, 0);
  std::string held = report(wo, 0, 0, 2);
  std::string before = footprint();
  auto args = [](const std::string& report_id, double good, double scrap, const std::string& reason = "x") {
    return Json{{"reportId", report_id}, {"goodQty", good}, {"scrapQty", scrap}, {"reason", reason}};
  };
  // Two units are held: 2 good plus 0.000002 scrap goes over by more than the tolerance, whereas
  // -1 and 2 add up to a valid total and must fail on the sign.
  struct Case {
    Json args;
    std::string error;
  } cases[] = {
      {args(held, 1, 0, ""), "A reason is required"},
      {args(held, -1, 2), "Quantities must be finite and nonnegative"},
      {args(held, 0, 0), "Enter at least one unit to report"},
      {args("nope", 1, 0), "Query returned no rows"},
      {args(none_held, 1, 0), "Disposition exceeds quantity held for rework"},
      {args(held, 2, 0.000002), "Disposition exceeds quantity held for rework"},
      {Json{{"reportId", held}, {"goodQty", 1}, {"reason", "x"}},
       "invalid args `scrapQty` for command `resolve_rework`: command resolve_rework missing required key scrapQty"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(app.err("resolve_rework", k.args), k.error) << k.args.dump();
    EXPECT_EQ(footprint(), before) << k.args.dump();
  }
  // The account is looked up after the disposition row is inserted, so the unchanged footprint
  // shows that the row was rolled back.
  exec("UPDATE accounts SET is_active = 0 WHERE account_number = '1250'");
  EXPECT_EQ(app.err("resolve_rework", args(held, 0, 1)),
            "System account 1250 not found — chart of accounts may need setup");
  EXPECT_EQ(footprint(), before);
  EXPECT_TRUE(autocommit());

  // The receipt of a disposition stores null and answers it again.
  exec("UPDATE accounts SET is_active = 1 WHERE account_number = '1250'");
  // The refusals above used up nothing, so one of the two held units can still be resolved.
  Json keyed = args(held, 1, 0);
  keyed["requestKey"] = "d1";
  EXPECT_TRUE(app.ok("resolve_rework", keyed).is_null());
  // The second call is answered from the receipt; the single row counted below proves that it did
  // not run again.
  EXPECT_TRUE(app.ok("resolve_rework", keyed).is_null());
  EXPECT_EQ(rows("SELECT scope, payload, result FROM mutation_receipts"),
            "resolve_rework|[\"" + held + "\",1.0,0.0,\"x\"]|null|\n");
  EXPECT_EQ(rows("SELECT COUNT(*) FROM rework_dispositions"), "1|\n");
}

TEST_F(Production, TheHistoryListsReportsOldestFirstWithWhatBecameOfTheirRework) {
  std::string wo = started(unit_bom(rod), 10);
  EXPECT_EQ(dump_json(app.ok("get_production_history", {{"woId", wo}})), "[]");
  // An unknown order reads like one without reports and is not an error.
  EXPECT_EQ(dump_json(app.ok("get_production_history", {{"woId", "nope"}})), "[]");
  std::string first = report(wo, 2, 1, 0, "first");
  std::string second = report(wo, 0, 0, 3, "second");
  // The times are rewritten so that the report entered second is the older one. Sorting by order
  // of entry would then give the wrong result.
  exec("UPDATE production_reports SET created_at = '2026-01-02 03:04:05' WHERE id = '" + first + "'");
  exec("UPDATE production_reports SET created_at = '2026-01-01 00:00:00' WHERE id = '" + second + "'");
  // Two good and half a scrapped unit out of 3 leave 0.5 held.
  resolve(second, 2, 0);
  resolve(second, 0, 0.5);

  // The expected text has its keys in alphabetical order. The older report shows 2.0 recovered,
  // 0.5 scrapped and 0.5 held; the other had no rework and shows zeros.
  EXPECT_EQ(dump_json(app.ok("get_production_history", {{"woId", wo}})),
            R"([{"date":"2026-01-01 00:00:00","good":0.0,"held":0.5,"id":")" + second +
                R"(","reason":"second","recovered_good":2.0,"rework":3.0,"rework_scrap":0.5,"scrap":0.0},)"
                R"({"date":"2026-01-02 03:04:05","good":2.0,"held":0.0,"id":")" +
                first + R"(","reason":"first","recovered_good":0.0,"rework":0.0,"rework_scrap":0.0,"scrap":1.0}])");
}

TEST_F(Production, CompletingAWorkOrderReportsWhatIsLeftAsGood) {
  WebhookReceiver hook;
  // Subscribed before any work order is completed, so that each announcement in this test reaches
  // the receiver.
  app.ok("create_webhook", {{"input", {{"name", "wo"}, {"url", hook.url()}, {"events", "wo.completed"}}}});

  std::string wo = started(unit_bom(rod), 10);
  report(wo, 3, 1, 0);
  EXPECT_TRUE(app.ok("complete_work_order", {{"id", wo}}).is_null());
  // The first report used 4 of the 10 units, scrap included, so the command reports 6 as good
  // under its own reason.
  EXPECT_EQ(rows("SELECT good_qty, scrap_qty, rework_qty, reason FROM production_reports WHERE wo_id = '" + wo +
                 "' ORDER BY rowid"),
            "3.0|1.0|0.0|Shift 1|\n6.0|0.0|0.0|Complete remaining production|\n");
  EXPECT_EQ(status(wo), "complete|1|\n");
  auto got = hook.wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  // The timestamp changes from run to run and is removed before comparing.
  EXPECT_EQ(payload_without_timestamp(got[0].body), R"({"data":{"id":")" + wo + R"("},"entity_id":")" + wo +
                                                        R"(","entity_type":"work_order","event":"wo.completed"})");

  std::string draft = work_order(unit_bom(rod), 2);
  // Reporting everything completes this order, yet the later refusal concerns the quantity: the
  // remainder is 0, and quantities are checked before the status.
  std::string fully = started(unit_bom(rod), 2);
  report(fully, 2, 0, 0);
  std::string over = started(unit_bom(rod), 2);
  report(over, 2, 0, 0);
  // Lowering the quantity below the 2 already reported makes the remainder 1 - 2 = -1, which is
  // refused as a negative quantity.
  exec("UPDATE work_orders SET qty_to_produce = 1, status = 'in_progress' WHERE id = '" + over + "'");
  std::string before = footprint();
  EXPECT_EQ(app.err("complete_work_order", {{"id", "nope"}}), "Query returned no rows");
  EXPECT_EQ(app.err("complete_work_order", {{"id", draft}}), "Work order must be in progress");
  EXPECT_EQ(app.err("complete_work_order", {{"id", fully}}), "Enter at least one unit to report");
  EXPECT_EQ(app.err("complete_work_order", {{"id", over}}), "Quantities must be finite and nonnegative");
  EXPECT_EQ(footprint(), before);

  // With rework still held it reports the rest and stays in progress, with nothing left to report.
  std::string held = started(unit_bom(rod), 10);
  // Ten less 2 good and 2 held leaves 6 for the command to report; the held units are left to a
  // disposition.
  report(held, 2, 0, 2);
  EXPECT_TRUE(app.ok("complete_work_order", {{"id", held}}).is_null());
  EXPECT_EQ(status(held), "in_progress|0|\n");
  EXPECT_EQ(app.err("complete_work_order", {{"id", held}}), "Enter at least one unit to report");
  EXPECT_EQ(app.err("cancel_work_order", {{"id", held}}), "Resolve held rework before cancelling this work order");
  // Only successful completions were announced.
  EXPECT_EQ(hook.wait_for(2).size(), 2u);
}

}  // namespace
}  // namespace plixa::test
