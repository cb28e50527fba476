/*
 * Only tests the trimmed text, so the caller's string stays as sent.
 */
#include "core/platform/reasons.h"

#include "core/util/error.h"
#include "core/util/utf8.h"

namespace plixa {

void require_reason(const std::string& reason) {
  if (trim_unicode_space(reason).empty()) throw Error("A reason is required");
}

}  // namespace plixa
