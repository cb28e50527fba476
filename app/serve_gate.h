// Who the served page answers: the Host and Origin a request may carry, and the launch credential (the token
// of the printed address, kept by the browser as a cookie after the first visit).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace plixa {

inline constexpr const char* kLaunchCookie = "plixa_launch";

// Whether two secrets are equal, compared in constant time; texts of different length are never equal.
bool secrets_equal(std::string_view given, std::string_view expected);

// Host "127.0.0.1:PORT" or "localhost:PORT" (case-insensitive name), nothing else: a page of another site
// whose name was made to resolve to this machine arrives with its own name.
bool host_allowed(std::string_view host, int port);

// An absent Origin, or exactly the served origin under either host name.
bool origin_allowed(std::string_view origin, int port);

// The path of a request target (the part before any '?'), when the target spells it the one plain way, so
// that the router, which decodes percent-escapes, sees exactly the text judged here: it starts with '/', holds
// only letters, digits, '-', '_', '.' and '/', no empty segment but a final one, no segment ending in '.' (so
// no "." or ".."), and names /ipc, /files and /events only in lower case. Anything else: nullopt.
std::optional<std::string> canonical_path(std::string_view target);

// The value of one cookie in a Cookie header, or "" when it is not there.
std::string cookie_value(std::string_view cookie_header, std::string_view name);

// The Set-Cookie value that keeps the launch token in the browser: script cannot read it, other sites never
// send it.
std::string launch_cookie(const std::string& token);

}  // namespace plixa
