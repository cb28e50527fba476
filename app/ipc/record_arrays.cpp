/*
 * Turns an array of field values into an object by pairing values and field names by position,
 * once the two counts match.
 */
#include "app/ipc/record_arrays.h"

#include <fmt/format.h>

namespace plixa {

Json fields_as_object(const Args& a, const char* key, const Json& values, const char* struct_name,
                      std::initializer_list<const char*> fields) {
  if (values.size() < fields.size())
    a.fail(key, invalid_length(values.size(), fmt::format("{} with {} elements", struct_name, fields.size())));
  if (values.size() > fields.size()) a.fail(key, invalid_length(values.size(), "fewer elements in array"));
  Json obj = Json::object();
  size_t i = 0;
  // The index stays in range because both mismatches have already failed the call.
  for (const char* f : fields) obj[f] = values[i++];
  return obj;
}

}  // namespace plixa
