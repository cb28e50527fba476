// New identities and digests: random UUIDs that name rows, random hex for tokens and secrets, and the SHA-256 of
// a text, each written as lower-case hex.
#pragma once
#include <string>

namespace plixa {

// A new random UUID version 4, hyphenated lower case (36 characters).
std::string new_uuid_v4();

// `bytes` random bytes from the process random source, as lower-case hex.
std::string random_hex(size_t bytes);

// SHA-256 of the text as 64 lower-case hex digits.
std::string sha256_hex(const std::string& text);

}  // namespace plixa
