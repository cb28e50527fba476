/*
 * Turns failed dlopen and dlsym calls into Error, so that callers never receive a null pointer.
 */
#include "core/util/shared_library.h"

#include <dlfcn.h>

#include "core/util/error.h"

namespace plixa {

void* open_library(const char* file, const char* name) {
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // Read once into a variable, because dlerror clears its message and a second call would return
    // null.
    const char* why = dlerror();
    throw Error(std::string(name) + " could not be loaded: " + (why ? why : "unknown error"));
  }
  return library;
}

void* library_symbol(void* library, const char* name, const char* symbol) {
  void* f = dlsym(library, symbol);
  if (!f) throw Error(std::string(name) + " could not be loaded: no " + symbol);
  return f;
}

}  // namespace plixa
