// The mobile link's shared memory: the one bearer token a paired device presents, and the chain cache that
// the page mirrors and a device reads and merges into. The pairing commands and the mobile server meet here,
// each taking one of the two read-write locks at a time.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "core/util/clock.h"
#include "core/util/json.h"

namespace plixa {

inline constexpr int kMobilePort = 8780;

// What devices may merge into the cache: beyond these the merge is refused and the cache left as it was.
// The page's own mirror is never refused.
inline constexpr size_t kMaxCachedChains = 10000;
inline constexpr size_t kMaxCachedChainBytes = 32 * 1024 * 1024;

using TokenCell = RwGuarded<std::optional<MobileToken>>;
using ChainCell = RwGuarded<ChainCache>;

// The address of the interface that routes to the outside, as dotted IPv4 text; "127.0.0.1" when there is
// none. Nothing is sent.
std::string local_network_address();

// A new pairing token: 24 lower-case hex digits, the first of a new UUID version 4 without its hyphens.
std::string new_pairing_token();

// Why a token set by hand is weaker than the pairing tokens (none when it is as strong): it must have at least
// as many characters (24), visible ASCII only, and at least 6 different ones. The empty text is no token.
std::optional<std::string> weak_token_reason(const std::string& token);

// Replaces every stored token with the digest of `token` (the empty text leaves none, so every chain request
// is refused). False when the lock was left broken; the stored tokens are then unchanged.
bool store_mobile_token(TokenCell& cell, const std::string& token, std::optional<TimePoint> expires_at);
// A new pairing's token: it replaces the newest token unless a device has been let in with that one, which is
// kept (with the other kept tokens, unexpired, at most kMaxPairedDevices of them, the oldest going first).
inline constexpr size_t kMaxPairedDevices = 16;
bool pair_mobile_token(TokenCell& cell, const std::string& token, TimePoint expires_at);

// Whether a request's Authorization value (null: no such header) carries a stored token, unexpired; the newest
// token is then marked as used by a device. "Bearer " may precede it and white space surround it; the
// comparison takes the same time whatever matches.
bool check_mobile_bearer(const std::string* authorization, TokenCell& cell);

// A JSON value with the members of every object in ascending byte order of their names, as the cache keeps
// chains whatever order they were sent in.
Json with_sorted_keys(const Json& value);

// Parses the page's mirror: one JSON array, white space around it allowed. Throws Error with the reader's
// message naming the line and column.
std::vector<Json> parse_chain_list(const std::string& text);

// Replaces the whole cache with the page's list. False when the lock was left broken.
bool replace_chain_cache(ChainCell& cell, std::vector<Json> chains);

// Merges a device's chains into the cache: a chain whose string `id` is already cached takes the first such
// place, every other one is appended. Merged and total counts, or Full when the cache would outgrow its bound.
struct MergeOutcome {
  enum Kind { Merged, Full, Poisoned } kind = Merged;
  size_t merged = 0;
  size_t total = 0;
};
MergeOutcome merge_posted_chains(ChainCell& cell, const Json& posted);

}  // namespace plixa
