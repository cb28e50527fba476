// The CSV imports of customers, vendors and parts through the dispatcher on a real database file: the counts,
// the row messages with their row numbers, what each column becomes, and the import inside a caller's savepoint.
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include "app/events.h"
#include "core/exchange/csv_imports.h"
#include "core/master_data/master_data_fixture.h"
#include "core/platform/savepoint.h"

namespace plixa::test {
namespace {

Json import(App& app, const std::string& command, const std::string& csv) {
  return app.ok(command, {{"csvData", csv}});
}

Json result(uint64_t imported, std::vector<std::string> errors) {
  return Json{{"imported", imported}, {"skipped", errors.size()}, {"errors", errors}};
}

// The messages of the values the preview of `csv` says the import of `kind` leaves empty.
std::vector<std::string> left_out(App& app, const std::string& csv, const char* kind) {
  std::vector<std::string> out;
  const Json preview = app.ok("preview_csv_import", {{"csvData", csv}, {"kind", kind}});
  for (const Json& note : preview["left_out"]) out.push_back(note["message"].get<std::string>());
  return out;
}

// One column of every row of a table, in creation order, NULL as "NULL".
std::vector<std::string> column(App& app, const std::string& table, const std::string& col) {
  SQLite::Statement st(app.db(),
                       "SELECT COALESCE(CAST(" + col + " AS TEXT), 'NULL') FROM " + table + " ORDER BY rowid");
  std::vector<std::string> out;
  while (st.executeStep()) out.push_back(st.getColumn(0).getString());
  return out;
}

TEST(CsvImports, EmptyTextOrHeaderAloneImportsNothing) {
  App app;
  for (const char* command : {"import_customers_csv", "import_vendors_csv", "import_parts_csv"})
    for (const char* csv : {"", "name,email\n",
                            "\xEF\xBB\xBF"
                            "anything at all\r\n\r\n"}) {
      Json r = import(app, command, csv);
      EXPECT_EQ(dump_json(r), R"({"imported":0,"skipped":0,"errors":[]})") << command << " " << csv;
    }
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM customers") + count_sql(app, "SELECT COUNT(*) FROM vendors") +
                count_sql(app, "SELECT COUNT(*) FROM parts"),
            0);
}

TEST(CsvImports, BadCustomerRowsAreReportedByRowNumberAndTheRestImported) {
  App app;
  const std::string csv =
      "name,email,phone,address,terms,credit_limit\n"
      "Acme,a@x.com,555,1 Main St,Net 30,2500\n"      // row 2
      ",,,,,\n"                                       // row 3: no name
      "\n"                                            // no record, no row number
      "\"Multi, Line\",,,\"1 Main St\nSuite 2\",,\n"  // row 4: quoted comma and line break
      "   \n"                                         // row 5: one cell of spaces
      "\"Say \"\"Hi\"\"\"\n"                          // row 6: doubled quotes, short record
      "\"Open quote,x\n"                              // row 7: never closed, takes the rest
      "Lost,,,,,\n";
  Json r = import(app, "import_customers_csv", csv);
  EXPECT_EQ(r, result(3, {"Row 3: name is required", "Row 5: name is required",
                          "Row 7: the quote opened on line 9 is never closed"}));
  EXPECT_EQ(column(app, "customers", "name"), (std::vector<std::string>{"Acme", "Multi, Line", "Say \"Hi\""}));
  EXPECT_EQ(column(app, "customers", "customer_number"), (std::vector<std::string>{"C-1001", "C-1002", "C-1003"}));
  EXPECT_EQ(column(app, "customers", "address"), (std::vector<std::string>{"1 Main St", "1 Main St\nSuite 2", "NULL"}));
  EXPECT_EQ(column(app, "customers", "credit_limit"), (std::vector<std::string>{"2500.0", "NULL", "NULL"}));
  // Each row is created the ordinary way, with its audit row.
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM audit_log WHERE entity_type = 'customer' AND action = 'create'"), 3);
  EXPECT_TRUE(autocommit(app));
}

TEST(CsvImports, CustomerColumnsByPositionTrimmedCutAndLenientCreditLimit) {
  App app;
  // 499 ASCII bytes then "é" (2 bytes): byte 500 falls inside it, so the cut keeps 499 bytes.
  const std::string long_name = std::string(499, 'n') + "\xC3\xA9" + "tail";
  const std::string csv =
      "whatever header\n"
      "  Acme \t, a@x.com ,\xE2\x80\x83"
      "555\xC2\xA0,addr,terms,1e3,extra,cells\n" +
      long_name +
      ",,,,,abc\n"
      "B,,,,,-5\n"
      "C,,,,,inf\n"
      "D,,,,, 12.5 \n"
      "E,,,,,-0\n"
      "F\n";
  // A credit limit that cannot be used is left empty and said so; the row is still imported.
  // The reply keeps its three members; the preview of the same file lists what the import leaves empty.
  EXPECT_EQ(left_out(app, csv, "customers"),
            (std::vector<std::string>{"Row 3: credit_limit \"abc\" is not a number; left empty",
                                      "Row 4: credit_limit \"-5\" is negative; left empty",
                                      "Row 5: credit_limit \"inf\" is not a finite number; left empty"}));
  EXPECT_EQ(dump_json(import(app, "import_customers_csv", csv)), R"({"imported":7,"skipped":0,"errors":[]})");
  EXPECT_EQ(column(app, "customers", "name"),
            (std::vector<std::string>{"Acme", std::string(499, 'n'), "B", "C", "D", "E", "F"}));
  EXPECT_EQ(column(app, "customers", "email"),
            (std::vector<std::string>{"a@x.com", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}));
  EXPECT_EQ(column(app, "customers", "phone")[0], "555");
  EXPECT_EQ(column(app, "customers", "terms")[0], "terms");
  EXPECT_EQ(column(app, "customers", "credit_limit"),
            (std::vector<std::string>{"1000.0", "NULL", "NULL", "NULL", "12.5", "0.0", "NULL"}));
  EXPECT_EQ(column(app, "customers", "default_tax_rate_id")[0], "NULL");

  // A cut of exactly 500 ASCII bytes.
  import(app, "import_customers_csv", "h\n" + std::string(501, 'x') + "\n");
  EXPECT_EQ(column(app, "customers", "length(name)").back(), "500");
}

TEST(CsvImports, VendorLeadTimeIsAWhole32BitNumberOrLeftOut) {
  App app;
  const std::string csv =
      "name,email,phone,address,terms,lead_time_days\n"
      "A,,,,,7\nB,,,,,+5\nC,,,,,7.5\nD,,,,,-3\nE,,,,,2147483647\nF,,,,,2147483648\nG,,,,,99999999999999999999\n"
      "H,,,,,abc\nI,,,,,-0\nJ,,,,,\n,v@x.com\n";
  EXPECT_EQ(left_out(app, csv, "vendors"),
            (std::vector<std::string>{"Row 4: lead_time_days \"7.5\" is not a whole number; left empty",
                                      "Row 5: lead_time_days \"-3\" is negative; left empty",
                                      "Row 7: lead_time_days \"2147483648\" is out of range; left empty",
                                      "Row 8: lead_time_days \"99999999999999999999\" is out of range; left empty",
                                      "Row 9: lead_time_days \"abc\" is not a whole number; left empty"}));
  EXPECT_EQ(import(app, "import_vendors_csv", csv), result(10, {"Row 12: name is required"}));
  EXPECT_EQ(column(app, "vendors", "lead_time_days"),
            (std::vector<std::string>{"7", "5", "NULL", "NULL", "2147483647", "NULL", "NULL", "NULL", "0", "NULL"}));
  EXPECT_EQ(column(app, "vendors", "vendor_code").front(), "V-1001");
}

TEST(CsvImports, PartNumbersMustBeFiniteAndNonnegative) {
  App app;
  const std::string csv =
      "description,category,uom,avg_cost,list_price,qoh,reorder_point\n"
      "Bad1,,,abc\n"        // row 2
      "Bad2,,,-1\n"         // row 3
      "Bad3,,,inf\n"        // row 4
      "Bad4,,,NaN\n"        // row 5
      "Bad5,,,1,-2,x\n"     // row 6: list_price first, qoh not named
      "Bad6,,,\"1,000\"\n"  // row 7: a quoted grouping is not a number
      "Bad7,,,0x10\n"       // row 8
      "Bad8,,,,,,1e400\n"   // row 9: overflows to infinity
      "Good1,Cat,BOX,1e3, 2.5 ,-0,\n"
      ",,,,,,\n"
      "   \n";
  Json r = import(app, "import_parts_csv", csv);
  EXPECT_EQ(r, result(3, {"Row 2: avg_cost must be a finite nonnegative number",
                          "Row 3: avg_cost must be a finite nonnegative number",
                          "Row 4: avg_cost must be a finite nonnegative number",
                          "Row 5: avg_cost must be a finite nonnegative number",
                          "Row 6: list_price must be a finite nonnegative number",
                          "Row 7: avg_cost must be a finite nonnegative number",
                          "Row 8: avg_cost must be a finite nonnegative number",
                          "Row 9: reorder_point must be a finite nonnegative number"}));
  EXPECT_EQ(column(app, "parts", "part_number"), (std::vector<std::string>{"P-1001", "P-1002", "P-1003"}));
  EXPECT_EQ(column(app, "parts", "description"), (std::vector<std::string>{"Good1", "NULL", "NULL"}));
  EXPECT_EQ(column(app, "parts", "category"), (std::vector<std::string>{"Cat", "NULL", "NULL"}));
  EXPECT_EQ(column(app, "parts", "uom"), (std::vector<std::string>{"BOX", "EA", "EA"}));
  EXPECT_EQ(column(app, "parts", "avg_cost"), (std::vector<std::string>{"1000.0", "0.0", "0.0"}));
  EXPECT_EQ(column(app, "parts", "list_price"), (std::vector<std::string>{"2.5", "0.0", "0.0"}));
  EXPECT_EQ(column(app, "parts", "qoh"), (std::vector<std::string>{"0.0", "0.0", "0.0"}));
}

TEST(CsvImports, APartWithStockBooksItsOpeningValueAndSameFileTwiceMakesNewRecords) {
  App app;
  const std::string csv = "h\nWidget,,,2.5,4,10,1\n";
  EXPECT_EQ(import(app, "import_parts_csv", csv), result(1, {}));
  EXPECT_EQ(import(app, "import_parts_csv", csv), result(1, {}));
  EXPECT_EQ(column(app, "parts", "part_number"), (std::vector<std::string>{"P-1001", "P-1002"}));
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM journal_entries WHERE source_type = 'opening_inventory'"), 2);
  EXPECT_EQ(count_sql(app,
                      "SELECT CAST(SUM(l.debit) * 100 AS INTEGER) FROM journal_entry_lines l JOIN journal_entries e "
                      "ON e.id = l.journal_entry_id WHERE e.source_type = 'opening_inventory'"),
            5000);
}

TEST(CsvImports, AFailingCreationCostsOnlyItsRowAndNamesTheDatabasesMessage) {
  App app;
  break_audit_log(app);
  EXPECT_EQ(import(app, "import_customers_csv", "h\nA\nB\n"),
            result(0, {"Row 2: audit log unavailable", "Row 3: audit log unavailable"}));
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM customers"), 0);
  EXPECT_TRUE(autocommit(app));
  app.db().exec("DROP TRIGGER audit_down");
  // The numbers went back with the failed rows.
  import(app, "import_customers_csv", "h\nA\n");
  EXPECT_EQ(column(app, "customers", "customer_number"), std::vector<std::string>{"C-1001"});

  // A NUL inside a cell is refused by the creation's own check.
  Json r = import(app, "import_vendors_csv", std::string("h\nV,a\0b\n", 8));
  ASSERT_EQ(r["errors"].size(), 1u);
  EXPECT_EQ(r["errors"][0], "Row 2: Email must not contain NUL characters");
}

TEST(CsvImports, ARowRefusedAfterItsFirstWriteLeavesTheRowsAroundItWithConsecutiveNumbers) {
  App app;
  // The customer row and its number are written before the audit row fails.
  app.db().exec(
      "CREATE TRIGGER refuse_b BEFORE INSERT ON audit_log WHEN instr(NEW.new_data, '\"B\"') > 0 "
      "BEGIN SELECT RAISE(ABORT, 'no B'); END");
  EXPECT_EQ(import(app, "import_customers_csv", "h\nA\nB\n,x\nC\n"),
            result(2, {"Row 3: no B", "Row 4: name is required"}));
  EXPECT_EQ(column(app, "customers", "name"), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(column(app, "customers", "customer_number"), (std::vector<std::string>{"C-1001", "C-1002"}));
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM audit_log WHERE entity_type = 'customer'"), 2);
  EXPECT_TRUE(autocommit(app));
}

TEST(CsvImports, ALongFileTakesConsecutiveNumbersInRowOrderAcrossItsBlocks) {
  // 2,500 rows, every 300th without a name; with the trigger the database also refuses one row late in the file,
  // after whole blocks of rows have been written.
  for (bool refused_late : {false, true}) {
    App app;
    if (refused_late)
      app.db().exec(
          "CREATE TRIGGER refuse_late BEFORE INSERT ON audit_log WHEN instr(NEW.new_data, '\"N2200\"') > 0 "
          "BEGIN SELECT RAISE(ABORT, 'no N2200'); END");
    std::string csv = "name\n";
    std::vector<std::string> errors, names;
    for (int i = 0; i < 2500; ++i) {
      const std::string name = i % 300 == 299 ? "" : "N" + std::to_string(i);
      csv += (name.empty() ? ",x" : name) + "\n";
      if (name.empty())
        errors.push_back("Row " + std::to_string(i + 2) + ": name is required");
      else if (refused_late && name == "N2200")
        errors.push_back("Row 2202: no N2200");
      else
        names.push_back(name);
    }
    Json r = import(app, "import_customers_csv", csv);
    EXPECT_EQ(r, result(names.size(), errors)) << refused_late;
    EXPECT_EQ(column(app, "customers", "name"), names);
    std::vector<std::string> numbers;
    for (size_t i = 0; i < names.size(); ++i) numbers.push_back("C-" + std::to_string(1001 + i));
    EXPECT_EQ(column(app, "customers", "customer_number"), numbers);
    // Each audit row names its own customer's number, and the sequence stands just past the last one.
    EXPECT_EQ(count_sql(app,
                        "SELECT COUNT(*) FROM audit_log a JOIN customers c ON c.id = a.entity_id WHERE "
                        "a.new_data LIKE '%\"customer_number\":\"' || c.customer_number || '\"%'"),
              static_cast<int64_t>(names.size()));
    EXPECT_EQ(count_sql(app, "SELECT next_number FROM number_sequences WHERE entity_type = 'customer'"),
              static_cast<int64_t>(1001 + names.size()));
    EXPECT_TRUE(autocommit(app));
  }
}

TEST(CsvImports, ALongImportTellsThePageHowManyRowsItHasRead) {
  App app;
  std::vector<Json> events;
  set_event_sink([&](const std::string& name, const Json& payload) {
    if (name == "csv-import-progress") events.push_back(payload);
  });
  std::string csv = "name\n";
  for (int i = 0; i < 25000; ++i) csv += "N" + std::to_string(i) + "\n";
  Json r = import(app, "import_customers_csv", csv);
  set_event_sink(nullptr);
  EXPECT_EQ(r, result(25000, {}));
  EXPECT_EQ(events, (std::vector<Json>{{{"rows", 10000}}, {{"rows", 20000}}}));
}

TEST(CsvImports, InvalidUtf8IsReportedForItsRow) {
  // JSON cannot carry invalid UTF-8, so this is the core operation a chain action calls.
  App app;
  ImportResult r = import_customers_csv(app.db(), "name\nGood\nBad\xFF,x\n\xC3\nAlso good\n");
  EXPECT_EQ(
      dump_json(import_result_json(r)),
      R"({"imported":2,"skipped":2,"errors":["Row 3: field 1 is not valid UTF-8","Row 4: field 1 is not valid UTF-8"]})");
  EXPECT_EQ(column(app, "customers", "name"), (std::vector<std::string>{"Good", "Also good"}));
}

TEST(CsvImports, InsideACallersSavepointTheRowsRollBackWithIt) {
  App app;
  const std::string csv = "h\nA\n,\nC\n";
  {
    SavepointGuard sp(app.db());
    ImportResult r = import_customers_csv(app.db(), csv);
    EXPECT_EQ(r.imported, 2u);
    EXPECT_EQ(join_import_errors(r), "Row 3: name is required");
    EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM customers"), 2);
    EXPECT_FALSE(autocommit(app));
    // Dropped without commit, as a failing chain action does.
  }
  EXPECT_TRUE(autocommit(app));
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM customers"), 0);
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM audit_log"), 0);
  // The numbers went back too.
  EXPECT_EQ(import(app, "import_customers_csv", csv), result(2, {"Row 3: name is required"}));
  EXPECT_EQ(column(app, "customers", "customer_number"), (std::vector<std::string>{"C-1001", "C-1002"}));
}

TEST(CsvImports, ArgumentsAndTheSessionGate) {
  App app;
  EXPECT_EQ(app.err("import_parts_csv", Json::object()),
            "invalid args `csvData` for command `import_parts_csv`: command import_parts_csv missing required key "
            "csvData");
  EXPECT_EQ(app.err("import_customers_csv", {{"csvData", 7}}),
            "invalid args `csvData` for command `import_customers_csv`: invalid type: integer `7`, expected a string");

  std::string reader = session_with_role(app, "readonly");
  EXPECT_EQ(app.err("import_customers_csv", {{"csvData", "h\nA\n"}, {"sessionId", reader}}),
            "Insufficient permissions: user required, you have readonly");
  std::string user = session_with_role(app, "user");
  import(app, "import_customers_csv", "h\nLocal\n");
  app.ok("import_customers_csv", {{"csvData", "h\nSigned\n"}, {"sessionId", user}});
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM audit_log WHERE entity_type = 'customer' AND user_id IS NULL"), 1);
  EXPECT_EQ(count_sql(app, "SELECT COUNT(*) FROM audit_log WHERE entity_type = 'customer' AND user_id IS NOT NULL"), 1);
}

}  // namespace
}  // namespace plixa::test
