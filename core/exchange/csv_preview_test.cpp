// The import preview through the dispatcher: awkward files come out cell for cell as the import reads them,
// with the import's row numbers, and the preview writes nothing.
#include "core/exchange/csv_preview.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

Json preview(App& app, const std::string& csv) { return app.ok("preview_csv_import", {{"csvData", csv}}); }

TEST(CsvPreview, AwkwardFilesAreReadAsTheImportReadsThem) {
  struct Case {
    const char* what;
    std::string csv;
    const char* expected;
  };
  const Case cases[] = {
      {"quoted commas stay in their cell", "name,address,terms\n\"Forge Co\",\"12 Forge Rd, Dayton, OH\",Net 30\n",
       R"({"header":["name","address","terms"],"rows":[{"row":2,"line":2,"cells":["Forge Co","12 Forge Rd, Dayton, OH","Net 30"]}],"row_count":1})"},
      {"a line break inside quotes is one record; the next starts two lines on",
       "name,address\n\"A\",\"1 Main St\nSuite 2\"\nB,x\n",
       R"({"header":["name","address"],"rows":[{"row":2,"line":2,"cells":["A","1 Main St\nSuite 2"]},{"row":3,"line":4,"cells":["B","x"]}],"row_count":2})"},
      {"byte-order mark, CRLF, blank lines and white space around cells",
       "\xEF\xBB\xBF"
       "name,email\r\n\r\n  Acme \t, a@x.com \r\n\r\nB\r\n",
       R"({"header":["name","email"],"rows":[{"row":2,"line":3,"cells":["Acme","a@x.com"]},{"row":3,"line":5,"cells":["B"]}],"row_count":2})"},
      {"lone CR line ends and doubled quotes", "name\r\"Say \"\"Hi\"\"\"\rC\r",
       R"({"header":["name"],"rows":[{"row":2,"line":2,"cells":["Say \"Hi\""]},{"row":3,"line":3,"cells":["C"]}],"row_count":2})"},
      {"a quote left open in a row takes the rest of the file", "name\nA\n\"Open,x\nLost\n",
       R"({"header":["name"],"rows":[{"row":2,"line":2,"cells":["A"]},{"row":3,"line":3,"cells":[],"error":"the quote opened on line 3 is never closed"}],"row_count":2})"},
      {"a quote left open in the header refuses the file", "\"name,email\nA,b\n",
       R"({"header":[],"rows":[],"row_count":0,"error":"Row 1: the quote opened on line 1 is never closed"})"},
      {"nothing but a header", "name,email\n", R"({"header":["name","email"],"rows":[],"row_count":0})"},
      {"empty text", "", R"({"header":[],"rows":[],"row_count":0})"},
  };
  App app;
  for (const Case& c : cases) EXPECT_EQ(dump_json(preview(app, c.csv)), c.expected) << c.what;
  EXPECT_EQ(app.db().execAndGet("SELECT COUNT(*) FROM customers").getInt64(), 0);
}

TEST(CsvPreview, ShowsTheFirstFiveRowsAndCountsThemAllWithTheImportsRowNumbers) {
  App app;
  std::string csv = "name\n";
  for (int k = 1; k <= 12; ++k) csv += (k == 4 ? std::string(",x") : "Customer " + std::to_string(k)) + "\n\n";
  Json p = preview(app, csv);
  EXPECT_EQ(p["row_count"], 12);
  ASSERT_EQ(p["rows"].size(), kCsvPreviewRows);
  EXPECT_EQ(p["rows"][3]["row"], 5);
  EXPECT_EQ(p["rows"][3]["line"], 8);
  EXPECT_EQ(p["rows"][3]["cells"], Json::array({"", "x"}));
  // The import names the same row.
  Json r = app.ok("import_customers_csv", {{"csvData", csv}});
  EXPECT_EQ(r["errors"], Json::array({"Row 5: name is required"}));
  EXPECT_EQ(r["imported"], 11);
}

TEST(CsvPreview, InvalidUtf8IsTheRowsErrorNotItsCells) {
  // JSON cannot carry invalid UTF-8, so this is the core operation.
  CsvPreview p = preview_csv_import("name\nGood\nBad\xFF,x\n");
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[1].error, "field 1 is not valid UTF-8");
  EXPECT_TRUE(p.rows[1].cells.empty());
  EXPECT_EQ(dump_json(csv_preview_json(p)),
            R"({"header":["name"],"rows":[{"row":2,"line":2,"cells":["Good"]},{"row":3,"line":3,"cells":[],"error":"field 1 is not valid UTF-8"}],"row_count":2})");
}

}  // namespace
}  // namespace plixa::test
