/*
 * Fills one process-wide table of libcurl function pointers on first use and hands out the same
 * table afterwards, so callers need no link-time dependency on these functions.
 */
#include "app/curl_library.h"

#include <mutex>

#include "core/util/shared_library.h"

namespace plixa {

namespace {

CurlLibrary load() {
  void* library = open_library("libcurl.so.4", "libcurl");
  auto bind = [library](const char* symbol, auto& out) { bind_symbol(library, "libcurl", symbol, out); };
  CurlLibrary c{};
  bind("curl_global_init", c.global_init);
  bind("curl_easy_init", c.easy_init);
  bind("curl_easy_setopt", c.easy_setopt);
  bind("curl_easy_perform", c.easy_perform);
  bind("curl_easy_getinfo", c.easy_getinfo);
  bind("curl_easy_cleanup", c.easy_cleanup);
  bind("curl_easy_strerror", c.easy_strerror);
  bind("curl_slist_append", c.slist_append);
  bind("curl_slist_free_all", c.slist_free_all);
  bind("curl_url", c.url);
  bind("curl_url_set", c.url_set);
  bind("curl_url_get", c.url_get);
  bind("curl_url_cleanup", c.url_cleanup);
  bind("curl_free", c.free);
  return c;
}

}  // namespace

const CurlLibrary& libcurl() {
  static std::once_flag once;
  static CurlLibrary library;
  // If load throws, the flag stays unset and the next call tries again; the table is assigned only
  // after every bind has returned, so a failure leaves no half-filled table.
  std::call_once(once, [] { library = load(); });
  return library;
}

}  // namespace plixa
