// The CSV dialect of the exports: the formula guard, number rendering and quoting.
#include <gtest/gtest.h>

#include "core/util/csv.h"

namespace plixa::test {

TEST(Csv, GuardsTextsASpreadsheetWouldRunAsAFormula) {
  struct Case {
    const char* text;
    const char* cell;
  };
  const Case cases[] = {
      {"=SUM(A1:A9)", "\t=SUM(A1:A9)"},
      {"-5", "\t-5"},
      {"+1", "\t+1"},
      {"@cmd", "\t@cmd"},
      {"%x", "\t%x"},
      {"|calc", "\t|calc"},
      // Leading white space a spreadsheet may strip before it looks for "=".
      {"\t=1+1", "'\t=1+1"},
      {"\r=1+1", "'\r=1+1"},
      // Not formulas.
      {"a=b", "a=b"},
      {"5-3", "5-3"},
      {" =1", " =1"},
      {"'quoted", "'quoted"},
      // Full-width = + - @, which spreadsheets take as formula starts as well.
      {"\xEF\xBC\x9D"
       "1+1",
       "\t\xEF\xBC\x9D"
       "1+1"},
      {"\xEF\xBC\x8B"
       "1",
       "\t\xEF\xBC\x8B"
       "1"},
      {"\xEF\xBC\x8D"
       "1",
       "\t\xEF\xBC\x8D"
       "1"},
      {"\xEF\xBC\xA0"
       "cmd",
       "\t\xEF\xBC\xA0"
       "cmd"},
      {"\xEF\xBC\xA1", "\xEF\xBC\xA1"},  // a full-width letter is text
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_csv_cell(c.text), c.cell) << c.text;
}

TEST(Csv, RendersNumbersWithTheirDecimalsCorrectlyRounded) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.125, 2, "0.12"},   {0.375, 2, "0.38"},   {2.675, 2, "2.67"},
      {-0.001, 2, "-0.00"}, {-12.5, 2, "-12.50"}, {1234567.891, 2, "1234567.89"},
      {2.5, 4, "2.5000"},   {1, 4, "1.0000"},     {1e21, 2, "1000000000000000000000.00"},
      {0, 2, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_fixed(c.value, c.decimals), c.text) << c.value;
  EXPECT_EQ(format_integer(-42), "-42");
}

TEST(Csv, QuotesOnlyFieldsThatNeedItAndEndsEveryRecordWithALineFeed) {
  CsvText csv({"a", "b", "c"});
  csv.record({"plain", "has,comma", "say \"hi\""});
  csv.record({"two\nlines", "cr\rhere", ""});
  csv.record({sanitize_csv_cell("=1,2"), "\tleading tab", "semi;colon"});
  EXPECT_EQ(csv.text(),
            "a,b,c\n"
            "plain,\"has,comma\",\"say \"\"hi\"\"\"\n"
            "\"two\nlines\",\"cr\rhere\",\n"
            "\"\t=1,2\",\tleading tab,semi;colon\n");
}

}  // namespace plixa::test
