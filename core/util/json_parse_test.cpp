// Reading JSON text (request lines, arguments, stored events): the value and the error messages are the
// library's own, whatever the text holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util/error.h"
#include "core/util/json.h"

namespace plixa::test {
namespace {

// The library's own reading of the text: its value written out, or its message.
std::string library_reading(const std::string& text) {
  try {
    return Json::parse(text).dump();
  } catch (const nlohmann::json::exception& e) {
    return std::string("error: ") + e.what();
  }
}

std::string our_reading(const std::string& text) {
  try {
    return parse_json(text).dump();
  } catch (const Error& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(JsonParse, ValuesAndErrorsAreTheLibrarys) {
  const std::string long_text(200000, 'x');
  const std::vector<std::string> texts = {
      // Values of every kind, alone and nested in each other.
      "null", "true", " false ", "0", "-0", "18446744073709551615", "-9223372036854775808", "1.5e300", "-2.25", R"("")",
      R"("a\"b\\c\u00e9\ud83d\ude00\n")", "[]", "{}", "[[],[{}],{\"a\":[1,[2,[3]]]}]",
      R"({"command":"import_customers_csv","args":{"csvData":"name\nAcme\n","sessionId":null}})",
      R"({"b":1,"a":{"z":[true,null],"y":"t"},"c":[{"d":{}}]})",
      // A key met twice keeps its first place and takes the later value, at the top and inside.
      R"({"k":1,"j":2,"k":[3]})", R"([{"x":{"y":1,"y":{"z":2}},"w":0}])",
      // A long text in an array and in an object, among other values.
      "[1,\"" + long_text + "\",2]", R"({"a":")" + long_text + R"(","b":"short"})",
      // Long texts with what the library reads in them, and around them what tells a key from a value.
      "\"" + long_text + "\"", "\"" + long_text + R"(a\nb\"c\\d\/e\tf\bg\fh\ri\\)" + "\"",
      "[\"\xc3\xa9" + long_text + "\xf0\x9f\x98\x80\",\"" + long_text + "\",\"s\",{\"k\":\"" + long_text + "\"}]",
      R"({")" + long_text + R"(" : ")" + long_text + R"(", ")" + long_text + R"(":1})",
      R"({"a":[")" + long_text + R"(",null, "t"],"b":"u","c":")" + long_text + R"(\u00e9"})",
      "[\"" + long_text + "\\u0041\"]", "[\"" + long_text + "\\q\"]", "[\"" + long_text + "\\\"]",
      // Long texts the library refuses, and failures after a long text, told where they are in the text given.
      "[\"" + long_text + "\xc3\"]", "[\"" + long_text + "\xed\xa0\x80\"]", "[\"" + long_text + "\xc0\xaf\"]",
      "[\"" + long_text + "\xc3\\n\xa9\"]", "[\"" + long_text + "\x01\"]", "[\"" + long_text + "\t\"]",
      "[\"" + long_text + "\",]", "[\"" + long_text + "\" \"" + long_text + "\"]", R"({"a":")" + long_text + R"("})x",
      "{\"" + long_text + "\"}", "[\"" + long_text, "[\"" + long_text + "\\",
      // Failures: where and what, in the library's words.
      "", "   ", "[1,2", R"({"a":1,})",
      R"({"a" 1})", "[1]x", "[1] [2]", R"("open)", "nul", "01", "1.", R"({"a":"\u12"})", "{\"a\":\"\x01\"}",
      R"([1,{"a":[2,)", "\xff"};
  for (const std::string& text : texts) EXPECT_EQ(our_reading(text), library_reading(text)) << text.substr(0, 80);
}

}  // namespace
}  // namespace plixa::test
