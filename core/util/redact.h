// Secrets masked out of free text, log lines above all, before the text leaves the machine.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace plixa {

inline constexpr std::string_view kRedacted = "[redacted]";

// The text with every secret-looking value replaced by "[redacted]", line by line (no mask reaches past a
// line end); everything else is kept byte for byte:
//   - the value after a key ending in password, passwd, secret, token, api_key, apikey, api-key or
//     authorization (any case), written key=value, key: value, "key":"value" or 'key': 'value';
//     after authorization the scheme word (Bearer, Basic, ...) stays and the credentials go;
//   - the user info of a URL (https://[redacted]@host/...), its query (?[redacted]) and its fragment.
std::string redact_secrets(std::string_view text);

// `text` with every occurrence of each of the given values replaced by "[redacted]".
std::string mask_values(std::string text, const std::vector<std::string>& values);

}  // namespace plixa
