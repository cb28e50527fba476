// Checking a minisign signature (Ed25519) against a minisign public key.
#pragma once
#include <string>
#include <string_view>

namespace plixa {

// Verifies `data` against `signature` (the text of a minisign ".minisig" file, or base64 of that text) with
// `public_key` (base64 of the two-line minisign public-key file, or the file's text itself). Both the
// signature over the data (plain or pre-hashed with BLAKE2b-512) and the global signature over the trusted
// comment must hold.
// Throws Error: "Invalid updater pubkey: ..." when the key cannot be read, "signature verification failed: ..."
// when the signature cannot be read or does not match.
// Throws the "Invalid updater pubkey: ..." error when `public_key` cannot be read.
void check_minisign_public_key(const std::string& public_key);

// Returns the trusted comment, which the signature vouches for.
std::string verify_minisign(std::string_view data, const std::string& signature, const std::string& public_key);

// Whether a trusted comment names `version`: a tab-separated field "version:{version}", or a "file:" field whose
// name holds "-{version}." (the release tooling's "plixa-erp-1.0.2.tar.gz").
bool trusted_comment_names_version(std::string_view comment, std::string_view version);

}  // namespace plixa
