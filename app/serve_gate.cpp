/*
 * Holds the tests a request to the served page must pass, as functions without state of their own:
 * the Host and Origin headers against the two local names and the port, the path against one
 * strict spelling, and the launch token against the expected one. The token goes out through
 * launch_cookie and is read back with cookie_value.
 */
#include "app/serve_gate.h"

#include <sodium.h>

#include <algorithm>
#include <string>

namespace plixa {

namespace {

// Folds only the ASCII letters A to Z, so the result does not depend on the locale.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool plain_path_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '/';
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The lengths must match first, because sodium_memcmp reads the same number of bytes from both. An
// empty expected secret matches nothing, not even an empty one given.
bool secrets_equal(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size() || expected.empty()) return false;
  return sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

// The port is required: with port 8080, "LOCALHOST:8080" passes, while "localhost" alone does not.
bool host_allowed(std::string_view host, int port) {
  const std::string suffix = ":" + std::to_string(port);
  for (const char* name : {"127.0.0.1", "localhost"})
    if (equals_ignoring_case(host, std::string(name) + suffix)) return true;
  return false;
}

bool origin_allowed(std::string_view origin, int port) {
  if (origin.empty()) return true;
  constexpr std::string_view scheme = "http://";
  if (origin.size() <= scheme.size() || !equals_ignoring_case(origin.substr(0, scheme.size()), scheme)) return false;
  return host_allowed(origin.substr(scheme.size()), port);
}

std::optional<std::string> canonical_path(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  if (path.empty() || path.front() != '/') return std::nullopt;
  for (char c : path)
    if (!plain_path_char(c)) return std::nullopt;
  // Each segment, without the '/' before it; the last may be empty ("/", "/assets/").
  for (size_t start = 1; start <= path.size();) {
    // With no further '/', find gives npos and min turns it into the path's size. In "/a//b" the
    // second round has start and end both 3, an empty segment before the end, so the path is
    // refused. In "/assets/" the empty segment ends at the size and passes.
    size_t end = std::min(path.find('/', start), path.size());
    std::string_view segment = path.substr(start, end - start);
    if (segment.empty() ? end < path.size() : segment.back() == '.') return std::nullopt;
    // Only the first segment is held to this: "/Files" is refused, "/assets/Files" is not.
    if (start == 1)
      for (std::string_view reserved : {"ipc", "files", "events"})
        if (segment != reserved && equals_ignoring_case(segment, reserved)) return std::nullopt;
    start = end + 1;
  }
  return std::string(path);
}

std::string cookie_value(std::string_view header, std::string_view name) {
  size_t start = 0;
  while (start <= header.size()) {
    size_t end = header.find(';', start);
    if (end == std::string_view::npos) end = header.size();
    std::string_view pair = trim(header.substr(start, end - start));
    size_t eq = pair.find('=');
    // The first cookie of that name wins, and only the first '=' splits, so "a=b=c" gives "b=c".
    if (eq != std::string_view::npos && trim(pair.substr(0, eq)) == name) return std::string(trim(pair.substr(eq + 1)));
    start = end + 1;
  }
  return "";
}

std::string launch_cookie(const std::string& token) {
  return std::string(kLaunchCookie) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict";
}

}  // namespace plixa
