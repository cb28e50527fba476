// Libraries loaded when a command first needs them, so that a start of the program that does not (a `call` above
// all) maps none of them: libcurl for HTTP, libzip for the diagnostic bundle.
//
//   void* library = open_library("libzip.so.4", "libzip");
//   bind_symbol(library, "libzip", "zip_open", functions.open);
//
// A library or function that cannot be found throws Error "{name} could not be loaded: {why}". A library stays
// loaded for the life of the process.
#pragma once
#include <string>

namespace plixa {

void* open_library(const char* file, const char* name);

void* library_symbol(void* library, const char* name, const char* symbol);

template <typename F>
void bind_symbol(void* library, const char* name, const char* symbol, F& out) {
  out = reinterpret_cast<F>(library_symbol(library, name, symbol));
}

}  // namespace plixa
