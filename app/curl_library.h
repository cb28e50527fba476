// libcurl, loaded when a command first needs it: only webhooks, the updater and the local model speak HTTP, so
// every other start of the program (a `call` above all) maps none of the libraries libcurl brings with it.
//
//   libcurl().easy_setopt(handle, CURLOPT_URL, url);   // as curl_easy_setopt(handle, CURLOPT_URL, url)
//
// The first use loads the library and all its functions; a library that cannot be loaded fails that use with
// the loader's text ("libcurl could not be loaded: ...").
#pragma once
#include <curl/curl.h>

namespace plixa {

struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
  CURLcode (*easy_perform)(CURL* handle);
  CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
  void (*easy_cleanup)(CURL* handle);
  const char* (*easy_strerror)(CURLcode code);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
  CURLU* (*url)();
  CURLUcode (*url_set)(CURLU* url, CURLUPart part, const char* content, unsigned int flags);
  CURLUcode (*url_get)(const CURLU* url, CURLUPart part, char** content, unsigned int flags);
  void (*url_cleanup)(CURLU* url);
  void (*free)(void* p);
};

// Throws Error when the library or one of its functions cannot be found.
const CurlLibrary& libcurl();

}  // namespace plixa
