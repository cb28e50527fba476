// The CSV reader on its own: record boundaries, quoting, empty lines, the byte-order mark, and the two
// records it refuses (a quote never closed, a field that is not UTF-8).
#include "core/util/csv_reader.h"

#include <gtest/gtest.h>

namespace plixa {
namespace {

// A copy of what one next() call gave, with the optional error flattened to a string so that
// expected records can be written as plain braces.
struct Read {
  std::vector<std::string> fields;
  size_t line;
  std::string error;  // "" when none
};

// One CsvRecord serves every call, so the cases also run over buffers left by the record before;
// each result is copied out before the next call overwrites it.
std::vector<Read> read_all(std::string_view text) {
  CsvReader reader(text);
  CsvRecord r;
  std::vector<Read> out;
  while (reader.next(r)) out.push_back({r.fields, r.line, r.error.value_or("")});
  return out;
}

// EXPECT_EQ on vectors of Read needs this to compare their elements.
bool operator==(const Read& a, const Read& b) { return a.fields == b.fields && a.line == b.line && a.error == b.error; }

// GoogleTest finds this by its name and argument type, and uses it to show a Read in a failure
// message.
void PrintTo(const Read& r, std::ostream* os) {
  *os << "{line " << r.line << ", [";
  for (const auto& f : r.fields) *os << '"' << f << "\" ";
  *os << "], error \"" << r.error << "\"}";
}

// Table of whole texts and the records they must give, line numbers included, so a break counted
// twice or missed shows up in the records after it.
TEST(CsvReader, RecordsFieldsAndLines) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Read> want;
  };
  const std::vector<Case> cases = {
      {"empty text", "", {}},
      {"only line breaks", "\n\r\n\r", {}},
      {"byte-order mark alone", "\xEF\xBB\xBF", {}},
      {"byte-order mark then header", "\xEF\xBB\xBFname\n", {{{"name"}, 1, ""}}},
      {"mark only at the very start",
       "a\n\xEF\xBB\xBF"
       "b\n",
       {{{"a"}, 1, ""},
        {{"\xEF\xBB\xBF"
          "b"},
         2,
         ""}}},
      {"LF, CR and CRLF end records",
       "a,b\nc\rd\r\ne",
       {{{"a", "b"}, 1, ""}, {{"c"}, 2, ""}, {{"d"}, 3, ""}, {{"e"}, 4, ""}}},
      {"empty lines give no record", "a\n\n\r\n\nb\n", {{{"a"}, 1, ""}, {{"b"}, 5, ""}}},
      {"spaces are a record of one cell, untrimmed", "  \n x , y \n", {{{"  "}, 1, ""}, {{" x ", " y "}, 2, ""}}},
      {"empty cells", ",,\n,", {{{"", "", ""}, 1, ""}, {{"", ""}, 2, ""}}},
      {"ragged records",
       "a,b,c\nd\ne,f,g,h\n",
       {{{"a", "b", "c"}, 1, ""}, {{"d"}, 2, ""}, {{"e", "f", "g", "h"}, 3, ""}}},
      {"quoted comma and doubled quote", "\"a,b\",\"say \"\"hi\"\"\"\n", {{{"a,b", "say \"hi\""}, 1, ""}}},
      {"quoted line breaks stay in the field and move the line",
       "\"1\n2\r\n3\",x\nnext\n",
       {{{"1\n2\r\n3", "x"}, 1, ""}, {{"next"}, 4, ""}}},
      {"an empty quoted field is a record", "\"\"\n", {{{""}, 1, ""}}},
      {"a quote inside an unquoted field is a character", "ab\"c,d\"\n", {{{"ab\"c", "d\""}, 1, ""}}},
      {"text after the closing quote is kept", "\"ab\"cd,e\n", {{{"abcd", "e"}, 1, ""}}},
      {"a quote never closed takes the rest and is refused",
       "a\n\"b,c\nd\n",
       {{{"a"}, 1, ""}, {{"b,c\nd\n"}, 2, "the quote opened on line 2 is never closed"}}},
      {"invalid UTF-8 names its field",
       "ok,caf\xC3\xA9\nx,y\xFF,z\n\xC3\n",
       {{{"ok", "caf\xC3\xA9"}, 1, ""},
        {{"x", "y\xFF", "z"}, 2, "field 2 is not valid UTF-8"},
        {{"\xC3"}, 3, "field 1 is not valid UTF-8"}}},
      {"overlong and surrogate forms are invalid, U+FFFD itself is not",
       "\xC0\xAF\n\xED\xA0\x80\n\xEF\xBF\xBD\n",
       {{{"\xC0\xAF"}, 1, "field 1 is not valid UTF-8"},
        {{"\xED\xA0\x80"}, 2, "field 1 is not valid UTF-8"},
        {{"\xEF\xBF\xBD"}, 3, ""}}},
  };
  // EXPECT lets the remaining cases run after a failure, and the name tells which one failed.
  for (const Case& c : cases) EXPECT_EQ(read_all(c.text), c.want) << c.name;
}

// Runs one CsvRecord through a wide record, a refused one and a good one, to show that neither
// fields nor error carry over.
TEST(CsvReader, ReusedRecordShrinksAndClearsItsError) {
  CsvReader reader("a,b,c\n\"x\xFF\"\nd\n");
  CsvRecord r;
  // ASSERT stops the test here, since the checks below would mean nothing without a record.
  ASSERT_TRUE(reader.next(r));
  ASSERT_TRUE(reader.next(r));
  EXPECT_TRUE(r.error.has_value());
  ASSERT_TRUE(reader.next(r));
  // Stale fields from the first record would show here as "b" and "c" after "d".
  EXPECT_EQ(r.fields, std::vector<std::string>{"d"});
  EXPECT_FALSE(r.error.has_value());
  // The final line feed ends the third record and does not start a fourth.
  EXPECT_FALSE(reader.next(r));
}

}  // namespace
}  // namespace plixa
