// A record argument that may also come as an array of exactly its field values in declared order (null for an
// absent optional field); the array is read as the object it stands for, with the decoder's length errors.
#pragma once
#include <initializer_list>
#include <utility>

#include "app/ipc/args.h"

namespace plixa {

// The object an array of field values stands for; fails the call when the count differs.
Json fields_as_object(const Args& a, const char* key, const Json& values, const char* struct_name,
                      std::initializer_list<const char*> fields);

template <typename F>
auto positional_record(const Args& a, const char* key, const char* struct_name,
                       std::initializer_list<const char*> fields, F&& read) {
  const Json& v = a.any(key);
  if (!v.is_array()) return a.record(key, struct_name, std::forward<F>(read));
  Json wrapped = Json{{key, fields_as_object(a, key, v, struct_name, fields)}};
  return a.over(wrapped).record(key, struct_name, std::forward<F>(read));
}

}  // namespace plixa
