// The JSON writer behind every reply, receipt payload, webhook body and stored event: one text per value,
// numbers in the shortest form that reads back, plain in the middle range and with an exponent outside it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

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
  EXPECT_EQ(dump_json(Json{{"say \"hi\"\n", "a\\b\x7f"}}), R"({"say \"hi\"\n":"a\\b)" "\x7f" R"("})");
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
