#include "core/util/json.h"

#include <algorithm>

#include "core/util/error.h"

namespace plixa {

std::string dump_json(const Json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// How deep arrays and objects may nest in JSON from outside (both faces, the mobile server, stored files):
// every command's arguments stay far below it, and a value much deeper would exhaust the stack of whoever
// copies or walks it.
constexpr int kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in the text, counted outside strings.
int nesting_depth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if ((c == ']' || c == '}') && depth > 0) --depth;
    if (deepest > kMaxJsonDepth) break;
  }
  return deepest;
}

}  // namespace

Json parse_json(const std::string& text) {
  if (nesting_depth(text) > kMaxJsonDepth)
    throw Error("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw Error(e.what());
  }
}

}  // namespace plixa
