// The import preview through the dispatcher: awkward files come out cell for cell as the import reads them,
// with the import's row numbers, and the preview writes nothing.
#include "core/exchange/csv_preview.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// No row limit is passed, so callers get the operation's default. The kind matters only to tests
// that look at refusals or dropped values, hence the default.
Json preview(App& app, const std::string& csv, const char* kind = "customers") {
  return app.ok("preview_csv_import", {{"csvData", csv}, {"kind", kind}});
}

TEST(CsvPreview, AwkwardFilesAreReadAsTheImportReadsThem) {
  struct Case {
    const char* what;
    std::string csv;
    const char* expected;
  };
  const Case cases[] = {
      {"quoted commas stay in their cell", "name,address,terms\n\"Forge Co\",\"12 Forge Rd, Dayton, OH\",Net 30\n",
       R"({"header":["name","address","terms"],"rows":[{"row":2,"line":2,"cells":["Forge Co","12 Forge Rd, Dayton, OH","Net 30"]}],"row_count":1,"refused":[],"left_out":[]})"},
      {"a line break inside quotes is one record; the next starts two lines on",
       "name,address\n\"A\",\"1 Main St\nSuite 2\"\nB,x\n",
       R"({"header":["name","address"],"rows":[{"row":2,"line":2,"cells":["A","1 Main St\nSuite 2"]},{"row":3,"line":4,"cells":["B","x"]}],"row_count":2,"refused":[],"left_out":[]})"},
      {"byte-order mark, CRLF, blank lines and white space around cells",
       "\xEF\xBB\xBF"
       "name,email\r\n\r\n  Acme \t, a@x.com \r\n\r\nB\r\n",
       R"({"header":["name","email"],"rows":[{"row":2,"line":3,"cells":["Acme","a@x.com"]},{"row":3,"line":5,"cells":["B"]}],"row_count":2,"refused":[],"left_out":[]})"},
      {"lone CR line ends and doubled quotes", "name\r\"Say \"\"Hi\"\"\"\rC\r",
       R"({"header":["name"],"rows":[{"row":2,"line":2,"cells":["Say \"Hi\""]},{"row":3,"line":3,"cells":["C"]}],"row_count":2,"refused":[],"left_out":[]})"},
      {"a quote left open in a row takes the rest of the file", "name\nA\n\"Open,x\nLost\n",
       R"({"header":["name"],"rows":[{"row":2,"line":2,"cells":["A"]},{"row":3,"line":3,"cells":[],"error":"the quote opened on line 3 is never closed"}],"row_count":2,"refused":[{"row":3,"line":3,"message":"Row 3: the quote opened on line 3 is never closed"}],"left_out":[]})"},
      {"a quote left open in the header refuses the file", "\"name,email\nA,b\n",
       R"({"header":[],"rows":[],"row_count":0,"refused":[],"left_out":[],"error":"Row 1: the quote opened on line 1 is never closed"})"},
      {"nothing but a header", "name,email\n",
       R"({"header":["name","email"],"rows":[],"row_count":0,"refused":[],"left_out":[]})"},
      {"empty text", "", R"({"header":[],"rows":[],"row_count":0,"refused":[],"left_out":[]})"},
  };
  App app;
  // Comparing the dumped text rather than parsed values also pins the key order and the absence of
  // an "error" key where none is expected.
  for (const Case& c : cases) EXPECT_EQ(dump_json(preview(app, c.csv)), c.expected) << c.what;
  // All the cases share one App, so a customer written by any of the previews would show up in
  // this count.
  EXPECT_EQ(app.db().execAndGet("SELECT COUNT(*) FROM customers").getInt64(), 0);
}

TEST(CsvPreview, ShowsTheFirstFiveRowsAndCountsThemAllWithTheImportsRowNumbers) {
  App app;
  std::string csv = "name\n";
  for (int k = 1; k <= 12; ++k) csv += (k == 4 ? std::string(",x") : "Customer " + std::to_string(k)) + "\n\n";
  Json p = preview(app, csv);
  EXPECT_EQ(p["row_count"], 12);
  // An assertion that stops the test, because the lines below index into the rows.
  ASSERT_EQ(p["rows"].size(), kCsvPreviewRows);
  EXPECT_EQ(p["rows"][3]["row"], 5);
  EXPECT_EQ(p["rows"][3]["line"], 8);
  EXPECT_EQ(p["rows"][3]["cells"], Json::array({"", "x"}));
  // The import names the same row.
  EXPECT_EQ(dump_json(p["refused"]), R"([{"row":5,"line":8,"message":"Row 5: name is required"}])");
  // The same text is then really imported: 12 records less the nameless one leave 11.
  Json r = app.ok("import_customers_csv", {{"csvData", csv}});
  EXPECT_EQ(r["errors"], Json::array({"Row 5: name is required"}));
  EXPECT_EQ(r["imported"], 11);
}

// The messages of a preview's list.
std::vector<std::string> messages(const Json& notes) {
  std::vector<std::string> out;
  for (const Json& n : notes) out.push_back(n["message"].get<std::string>());
  return out;
}

// Compares the notes with literal messages for each kind, then runs the real import on the same
// text and expects its errors to equal the refused list.
TEST(CsvPreview, ListsEveryRowTheImportSkipsAndEveryValueItLeavesOutInTheImportsWords) {
  struct Case {
    const char* kind;
    std::string csv;
    std::vector<std::string> refused;
    std::vector<std::string> left_out;
  };
  // Beyond the five rows shown: the lists cover the whole file.
  const std::string padding = "P1\nP2\nP3\nP4\nP5\n";
  // The five padding records take rows 2 to 6, so Acme is row 7, Bolt 8, the nameless record 9 and
  // Cog 10. Cog's " 25 " yields no note, as white space around a number is accepted. The kinds
  // differ on bad numbers: a customer or vendor loses just that value, while a part with a bad
  // price or cost is refused whole.
  const Case cases[] = {
      {"customers",
       "name,email,phone,address,terms,credit_limit\n" + padding +
           "Acme,,,\"1 Main St, Dayton\",,abc\nBolt,,,,,-5\n,,,,,10\nCog,,,,, 25 \n",
       {"Row 9: name is required"},
       {"Row 7: credit_limit \"abc\" is not a number; left empty",
        "Row 8: credit_limit \"-5\" is negative; left empty"}},
      {"vendors",
       "name,email,phone,address,terms,lead_time_days\nSteel Co,,,,,2.5\nIron Co,,,,,-1\nTin Co,,,,,4\n",
       {},
       {"Row 2: lead_time_days \"2.5\" is not a whole number; left empty",
        "Row 3: lead_time_days \"-1\" is negative; left empty"}},
      {"parts",
       "description,category,uom,avg_cost,list_price,qoh,reorder_point\nBolt,,,1.5,abc\nNut,,,-2\nWasher,,,1,2,3,4\n",
       {"Row 2: list_price must be a finite nonnegative number", "Row 3: avg_cost must be a finite nonnegative number"},
       {}},
  };
  for (const Case& c : cases) {
    // A fresh App for each case keeps the records imported by one case away from the next. The
    // preview runs before the import, so it sees an empty database as well.
    App app;
    Json p = preview(app, c.csv, c.kind);
    EXPECT_EQ(messages(p["refused"]), c.refused) << c.kind;
    EXPECT_EQ(messages(p["left_out"]), c.left_out) << c.kind;
    // The import refuses the same rows.
    EXPECT_EQ(app.ok(std::string("import_") + c.kind + "_csv", {{"csvData", c.csv}})["errors"], Json(c.refused))
        << c.kind;
  }
}

TEST(CsvPreview, ANoteNamesTheLineItsRowStartsOnAndTheKindMustBeKnown) {
  App app;
  Json p = preview(app, "name,email,phone,address,terms,credit_limit\n\"A\",,,\"two\nlines\",,x\n\n,\n");
  EXPECT_EQ(dump_json(p["left_out"]),
            R"([{"row":2,"line":2,"message":"Row 2: credit_limit \"x\" is not a number; left empty"}])");
  EXPECT_EQ(dump_json(p["refused"]), R"([{"row":3,"line":5,"message":"Row 3: name is required"}])");
  // The text has no data rows, so the error can come only from the kind, which is checked even
  // when there is nothing to read with it.
  EXPECT_EQ(app.err("preview_csv_import", {{"csvData", "name\n"}, {"kind", "orders"}}), "Unknown import kind: orders");
}

TEST(CsvPreview, InvalidUtf8IsTheRowsErrorNotItsCells) {
  // JSON cannot carry invalid UTF-8, so this is the core operation.
  CsvPreview p = preview_csv_import("name\nGood\nBad\xFF,x\n", ImportKind::customers);
  ASSERT_EQ(p.rows.size(), 2u);
  // Fields are numbered from 1. One bad field empties the cells of the whole row, so the valid "x"
  // beside it is dropped too.
  EXPECT_EQ(p.rows[1].error, "field 1 is not valid UTF-8");
  EXPECT_TRUE(p.rows[1].cells.empty());
  // The row's error holds the reason alone while the refused note adds "Row 3:". None of the
  // invalid bytes reach the JSON, so it can be dumped.
  EXPECT_EQ(
      dump_json(csv_preview_json(p)),
      R"({"header":["name"],"rows":[{"row":2,"line":2,"cells":["Good"]},{"row":3,"line":3,"cells":[],"error":"field 1 is not valid UTF-8"}],"row_count":2,"refused":[{"row":3,"line":3,"message":"Row 3: field 1 is not valid UTF-8"}],"left_out":[]})");
}

}  // namespace
}  // namespace plixa::test
