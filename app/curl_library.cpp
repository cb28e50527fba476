#include "app/curl_library.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "core/util/error.h"

namespace plixa {

namespace {

template <typename F>
void bind_function(void* library, const char* name, F& out) {
  void* f = dlsym(library, name);
  if (!f) throw Error(std::string("libcurl could not be loaded: no ") + name);
  out = reinterpret_cast<F>(f);
}

CurlLibrary load() {
  void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    throw Error(std::string("libcurl could not be loaded: ") + (why ? why : "unknown error"));
  }
  CurlLibrary c{};
  bind_function(library, "curl_global_init", c.global_init);
  bind_function(library, "curl_easy_init", c.easy_init);
  bind_function(library, "curl_easy_setopt", c.easy_setopt);
  bind_function(library, "curl_easy_perform", c.easy_perform);
  bind_function(library, "curl_easy_getinfo", c.easy_getinfo);
  bind_function(library, "curl_easy_cleanup", c.easy_cleanup);
  bind_function(library, "curl_easy_strerror", c.easy_strerror);
  bind_function(library, "curl_slist_append", c.slist_append);
  bind_function(library, "curl_slist_free_all", c.slist_free_all);
  bind_function(library, "curl_url", c.url);
  bind_function(library, "curl_url_set", c.url_set);
  bind_function(library, "curl_url_get", c.url_get);
  bind_function(library, "curl_url_cleanup", c.url_cleanup);
  bind_function(library, "curl_free", c.free);
  return c;  // the library stays loaded for the life of the process
}

}  // namespace

const CurlLibrary& libcurl() {
  static std::once_flag once;
  static CurlLibrary library;
  std::call_once(once, [] { library = load(); });
  return library;
}

}  // namespace plixa
