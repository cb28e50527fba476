// The JSON writer behind every reply, receipt payload, webhook body and stored event: one text per value,
// numbers in the shortest form that reads back, plain in the middle range and with an exponent outside it.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/util/json.h"
#include "core/util/json_writer.h"
#include "core/util/money.h"

namespace plixa::test {
namespace {

TEST(JsonWriter, NumbersArePlainFromOneHundredThousandthToBelowTenQuadrillion) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1500, "1500.0"},
      {-5, "-5.0"},
      {5, "5.0"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {2.346875, "2.346875"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},  // the lower bound is plain
      {0.000012345, "0.000012345"},
      {-0.00001, "-0.00001"},
      {9.99999e-6, "9.99999e-6"},  // just below it takes an exponent
      {1.5e-7, "1.5e-7"},
      {1e-7, "1e-7"},
      {5e-324, "5e-324"},
      {1e15, "1000000000000000.0"},
      {-1e15, "-1000000000000000.0"},
      {9007199254740993.0, "9007199254740992.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},  // the upper bound is not
      {2.5e20, "2.5e+20"},
      {-1.25e100, "-1.25e+100"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_json_number(c.value), c.text) << c.text;
    EXPECT_EQ(dump_json(Json(c.value)), c.text) << c.text;
  }
  // Messages print plain decimals without ".0" or exponent, from the same digits.
  EXPECT_EQ(format_number(1.5e-7), "0.00000015");
  EXPECT_EQ(format_number(2.5e20), "250000000000000000000");
  EXPECT_EQ(format_number(-5), "-5");
}

TEST(JsonWriter, EveryWrittenNumberReadsBackAsTheSameDouble) {
  std::mt19937_64 gen(38);
  std::uniform_int_distribution<uint64_t> bits;
  int checked = 0;
  while (checked < 20000) {
    uint64_t b = bits(gen);
    double d;
    std::memcpy(&d, &b, sizeof d);
    if (!std::isfinite(d)) continue;
    ++checked;
    std::string text = format_json_number(d);
    ASSERT_EQ(parse_json(text).get<double>(), d) << text;
    ASSERT_EQ(text.find("e-0"), std::string::npos) << text;
    ASSERT_EQ(text.find("e+0"), std::string::npos) << text;
  }
}

// The plain text from the shortest scientific digits, placed by hand: the form every plain number must take,
// whichever way the writer finds it.
std::string plain_from_shortest_digits(double d) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific);
  std::string s(buf, res.ptr);
  const size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e))
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exp = std::stoi(s.substr(e + 1));
  std::string out = d < 0 ? "-" : "";
  if (exp < 0) return out + "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
  if (static_cast<size_t>(exp + 1) >= digits.size())
    return out + digits + std::string(static_cast<size_t>(exp + 1) - digits.size(), '0') + ".0";
  return out + digits.substr(0, static_cast<size_t>(exp + 1)) + "." + digits.substr(static_cast<size_t>(exp + 1));
}

// Whole values, prices of a few decimals and the doubles just beside them, near and far from the bounds of the
// short forms: each written with its shortest digits, no more and no fewer.
TEST(JsonWriter, PlainNumbersHaveTheShortestDigitsThatReadBack) {
  std::mt19937_64 gen(71);
  std::uniform_int_distribution<int64_t> units(-(int64_t{1} << 50), int64_t{1} << 50);
  std::uniform_int_distribution<int> shift(0, 48), places(0, 6);
  std::vector<double> values = {58.5,
                                -0.05,
                                0.0001,
                                1234.5678,
                                112589990684.2623,
                                112589990684.26242,
                                9007199254740991.0,
                                4503599627370497.0,
                                0.1 + 0.2,
                                1e15 + 0.5,
                                1.0 / 3};
  for (int i = 0; i < 50000; ++i) {
    const double d = static_cast<double>(units(gen) >> shift(gen)) / std::pow(10.0, places(gen));
    values.insert(values.end(), {d, std::nextafter(d, 0.0), std::nextafter(d, 1e300), d / 7});
  }
  for (double d : values) {
    if (d == 0 || std::fabs(d) < 1e-5 || std::fabs(d) >= 1e16) continue;
    ASSERT_EQ(format_json_number(d), plain_from_shortest_digits(d)) << std::hexfloat << d;
  }
}

TEST(JsonWriter, StructureStringsAndOtherValuesStayAsTheLibraryWritesThem) {
  Json v = Json::object();
  v["b"] = Json::array({1, -2, 3.0, true, nullptr, "x"});
  v["a"] = Json{{"q", 0.00001}, {"text", "quote \" back \\ tab \t nul \x01 é"}};
  v["empty"] = Json::object();
  v["none"] = Json::array();
  EXPECT_EQ(dump_json(v),
            R"({"b":[1,-2,3.0,true,null,"x"],"a":{"q":0.00001,"text":"quote \" back \\ tab \t nul \u0001 é"},)"
            R"("empty":{},"none":[]})");

  // The sorted form keeps its keys in byte order at every depth.
  nlohmann::json sorted = nlohmann::json::object();
  sorted["z"] = 1e15;
  sorted["a"] = nlohmann::json{{"y", 1}, {"b", 1.5e-7}};
  EXPECT_EQ(dump_json(sorted), R"({"a":{"b":1.5e-7,"y":1},"z":1000000000000000.0})");

  // Invalid UTF-8 from imported text is replaced, never thrown.
  EXPECT_EQ(dump_json(Json(std::string("bad \xff byte"))), "\"bad \xEF\xBF\xBD byte\"");
  EXPECT_EQ(dump_json(Json{{std::string("k\xfe"), 1}}), "{\"k\xEF\xBF\xBD\":1}");
  // Keys are escaped as values are.
  EXPECT_EQ(dump_json(Json{{"say \"hi\"\n", "a\\b\x7f"}}), R"({"say \"hi\"\n":"a\\b)"
                                                           "\x7f"
                                                           R"("})");
}

}  // namespace
}  // namespace plixa::test

namespace plixa::test {
namespace {

// Written field by field, a flat object with its keys in ascending order reads as dump_json writes the whole
// object: quotes, control characters, non-ASCII and invalid UTF-8 in the texts, absent values, numbers.
TEST(JsonWriter, FieldsGivenInOrderWriteTheTextOfTheWholeObject) {
  struct Case {
    std::optional<std::string> text;
    std::optional<double> number;
  } cases[] = {
      {"plain", 1500},
      {std::nullopt, std::nullopt},
      {"say \"hi\"\\ \t\n\x01", 0.1 + 0.2},
      {"Ünïcode 名前", -0.0},
      {std::string("bad \xC3\x28 byte"), 1e16},
      {"", 2.5e-7},
  };
  for (const Case& c : cases) {
    nlohmann::json whole = {{"a_text", c.text ? nlohmann::json(*c.text) : nlohmann::json(nullptr)},
                            {"b_number", c.number ? nlohmann::json(*c.number) : nlohmann::json(nullptr)},
                            {"c_name", "Acme"}};
    std::string fields;
    JsonRow(fields).opt_text("a_text", c.text).opt_number("b_number", c.number).text("c_name", "Acme").end();
    EXPECT_EQ(fields, dump_json(whole));
  }
  std::string none;
  JsonRow(none).end();
  EXPECT_EQ(none, "{}");
}

}  // namespace
}  // namespace plixa::test
