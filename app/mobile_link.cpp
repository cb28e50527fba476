/*
 * Makes, stores and checks the bearer tokens of paired devices, and keeps the chain cache that the
 * page replaces and devices merge into. Storing or pairing a token writes its SHA-256 digest into
 * the token cell; the bearer check hashes what a request carries and compares digests. Chains are
 * key-sorted when parsed or posted, and their serialised sizes are kept beside them, so a merge
 * can test its bounds without dumping the whole cache again. The functions that write a cell look
 * at its poisoned flag under the lock first and change nothing when it is set.
 */
#include "app/mobile_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "app/ipc/args.h"
#include "core/util/error.h"
#include "core/util/ids.h"

namespace plixa {

// Connects a datagram socket towards an outside host and reads back the local address the system
// chose for it. The result starts as loopback, so a failing call at any step still leaves a
// well-formed address.
std::string local_network_address() {
  const std::string fallback = "127.0.0.1";
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fallback;
  std::string found = fallback;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  any.sin_port = 0;
  sockaddr_in resolver{};
  resolver.sin_family = AF_INET;
  resolver.sin_port = htons(80);
  ::inet_pton(AF_INET, "8.8.8.8", &resolver.sin_addr);
  // Connecting a datagram socket sends nothing: it only makes the system pick the outgoing interface.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&resolver), sizeof resolver) == 0) {
    sockaddr_in own{};
    socklen_t len = sizeof own;
    char text[INET_ADDRSTRLEN] = {};
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &len) == 0 && own.sin_family == AF_INET &&
        ::inet_ntop(AF_INET, &own.sin_addr, text, sizeof text))
      found = text;
  }
  ::close(fd);
  return found;
}

// A version 4 UUID fixes its 13th hex digit to 4 and limits the 17th to 8, 9, a or b; both fall
// within the 24 digits kept, so 90 of their 96 bits vary.
std::string new_pairing_token() {
  std::string hex;
  for (char c : new_uuid_v4())
    if (c != '-') hex += c;
  return hex.substr(0, 24);
}

std::optional<std::string> weak_token_reason(const std::string& token) {
  constexpr size_t kMinLength = 24, kMinDistinct = 6;
  if (token.empty()) return std::nullopt;
  bool seen[128] = {};
  size_t distinct = 0;
  for (char c : token) {
    auto b = static_cast<unsigned char>(c);
    // This check also keeps b below 128, the size of the seen table indexed next.
    if (b <= 32 || b >= 127) return std::string("Token must hold only visible ASCII characters");
    if (!seen[b]) ++distinct;
    seen[b] = true;
  }
  // Both conditions must hold: "abcde" five times over has 25 characters but only 5 different
  // ones, so it is refused.
  if (token.size() < kMinLength || distinct < kMinDistinct)
    return fmt::format(
        "Token must be at least {} characters long with at least {} different characters, as strong "
        "as a pairing token",
        kMinLength, kMinDistinct);
  return std::nullopt;
}

bool store_mobile_token(TokenCell& cell, const std::string& token, std::optional<TimePoint> expires_at) {
  std::unique_lock lock(cell.mutex);
  if (cell.poisoned) return false;
  if (token.empty())
    cell.value.reset();
  else
    cell.value = MobileToken{sha256_hex(token), expires_at, false, {}};
  return true;
}

// Unlike store_mobile_token, this carries earlier tokens over, in order from oldest to newest.
bool pair_mobile_token(TokenCell& cell, const std::string& token, TimePoint expires_at) {
  std::unique_lock lock(cell.mutex);
  if (cell.poisoned) return false;
  std::vector<PairedToken> kept;
  if (cell.value) {
    const TimePoint at = now();
    for (PairedToken& t : cell.value->kept)
      if (!t.expires_at || at < *t.expires_at) kept.push_back(std::move(t));
    // The newest token joins the kept ones only if check_mobile_bearer has marked it used. It goes
    // last, so the trim below drops older ones first: 16 kept plus this one make 17, and the first
    // is erased.
    if (cell.value->used) kept.push_back(PairedToken{cell.value->digest, cell.value->expires_at});
    if (kept.size() > kMaxPairedDevices) kept.erase(kept.begin(), kept.end() - kMaxPairedDevices);
  }
  cell.value = MobileToken{sha256_hex(token), expires_at, false, std::move(kept)};
  return true;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

namespace {

// Digests of equal length compared in full: the time taken says nothing of the token.
bool same_digest(const std::string& given, const PairedToken& stored) {
  // A token is already refused at the exact instant it expires, matching the strict comparison by
  // which pair_mobile_token keeps tokens.
  if (stored.expires_at && now() >= *stored.expires_at) return false;
  return given.size() == stored.digest.size() && sodium_memcmp(given.data(), stored.digest.data(), given.size()) == 0;
}

}  // namespace

bool check_mobile_bearer(const std::string* authorization, TokenCell& cell) {
  // The check works on a copy, so hashing and comparing run without the lock. The shared lock must
  // also be gone before the exclusive one is taken below, or this thread would wait for itself.
  std::optional<MobileToken> stored;
  {
    std::shared_lock lock(cell.mutex);
    if (cell.poisoned || !cell.value || cell.value->digest.empty()) return false;
    stored = cell.value;
  }
  if (!authorization) return false;
  std::string_view v = *authorization;
  for (char c : v) {
    auto b = static_cast<unsigned char>(c);
    if (b != '\t' && (b < 32 || b > 126)) return false;
  }
  // The scheme is optional and matched with its exact case. "Bearer abc " and "abc" both leave
  // "abc" to be hashed.
  if (v.size() >= 7 && v.substr(0, 7) == "Bearer ") v.remove_prefix(7);
  while (!v.empty() && is_blank(v.front())) v.remove_prefix(1);
  while (!v.empty() && is_blank(v.back())) v.remove_suffix(1);
  const std::string given = sha256_hex(std::string(v));
  bool kept = false;
  // The call stands left of the || so that it runs for each kept token; the other way round, a
  // match would skip the remaining comparisons.
  for (const PairedToken& t : stored->kept) kept = same_digest(given, t) || kept;
  if (same_digest(given, PairedToken{stored->digest, stored->expires_at})) {
    if (!stored->used) {
      std::unique_lock lock(cell.mutex);
      // A pairing may have replaced the token since the copy was taken. Without comparing digests
      // again, the new token would be marked used although no device had presented it.
      if (!cell.poisoned && cell.value && cell.value->digest == stored->digest) cell.value->used = true;
    }
    return true;
  }
  return kept;
}

Json with_sorted_keys(const Json& value) {
  // nlohmann's plain json keeps objects in a std::map: converting through it orders every member by name.
  return Json(nlohmann::json(value));
}

std::vector<Json> parse_chain_list(const std::string& text) {
  Json parsed = parse_json(text);
  if (!parsed.is_array()) {
    size_t at = text.find_first_not_of(" \t\r\n");
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw Error(invalid_type(parsed, fmt::format("a sequence at line {} column {}", line, column)));
  }
  std::vector<Json> out;
  out.reserve(parsed.size());
  for (const Json& chain : parsed) out.push_back(with_sorted_keys(chain));
  return out;
}

// Sizes are measured before the lock is taken, to hold it briefly, and before chains is moved
// from. sizes[i] must stay the dumped length of chains[i] and bytes their sum, since
// merge_posted_chains computes from them.
bool replace_chain_cache(ChainCell& cell, std::vector<Json> chains) {
  ChainCache fresh;
  fresh.sizes.reserve(chains.size());
  for (const Json& c : chains) {
    fresh.sizes.push_back(dump_json(c).size());
    fresh.bytes += fresh.sizes.back();
  }
  fresh.chains = std::move(chains);
  std::unique_lock lock(cell.mutex);
  if (cell.poisoned) return false;
  cell.value = std::move(fresh);
  return true;
}

namespace {

// The pointer refers into the chain itself, so it must not be used once that chain is moved or
// changed. Null means the chain cannot be matched and will be appended.
const std::string* string_id(const Json& chain) {
  if (!chain.is_object()) return nullptr;
  auto it = chain.find("id");
  if (it == chain.end() || !it->is_string()) return nullptr;
  return it->get_ptr<const std::string*>();
}

}  // namespace

MergeOutcome merge_posted_chains(ChainCell& cell, const Json& posted) {
  std::vector<Json> chains;
  std::vector<size_t> sizes;
  chains.reserve(posted.size());
  for (const Json& p : posted) {
    chains.push_back(with_sorted_keys(p));
    sizes.push_back(dump_json(chains.back()).size());
  }

  std::unique_lock lock(cell.mutex);
  if (cell.poisoned) return {MergeOutcome::Poisoned};
  ChainCache& cache = cell.value;
  // The ids cached before the merge, each at its first place; chains appended now are not among them.
  std::unordered_map<std::string, size_t> first_place;
  // emplace leaves an existing key alone, so a repeated id keeps its first index.
  for (size_t i = 0; i < cache.chains.size(); ++i)
    if (const std::string* id = string_id(cache.chains[i])) first_place.emplace(*id, i);

  // Where each posted chain goes, and what the cache would then hold, before anything changes.
  std::vector<std::optional<size_t>> place(chains.size());
  std::vector<size_t> new_sizes = cache.sizes;
  size_t count = cache.chains.size(), bytes = cache.bytes;
  for (size_t k = 0; k < chains.size(); ++k) {
    const std::string* id = string_id(chains[k]);
    auto found = id && !id->empty() ? first_place.find(*id) : first_place.end();
    if (found != first_place.end()) {
      place[k] = found->second;
      // Subtracting from new_sizes rather than cache.sizes keeps the sum right when one post
      // repeats a cached id. With 10 bytes cached and 30 then 20 posted, bytes changes by +20,
      // then -10, and the last chain posted wins.
      bytes = bytes - new_sizes[found->second] + sizes[k];
      new_sizes[found->second] = sizes[k];
    } else {
      ++count;
      bytes += sizes[k];
    }
  }
  // The page's mirror may already exceed the bounds, so a merge that adds neither chains nor bytes
  // is let through even then.
  bool grows = count > cache.chains.size() || bytes > cache.bytes;
  if (grows && (count > kMaxCachedChains || bytes > kMaxCachedChainBytes)) return {MergeOutcome::Full};

  for (size_t k = 0; k < chains.size(); ++k) {
    if (place[k]) {
      cache.chains[*place[k]] = std::move(chains[k]);
    } else {
      cache.chains.push_back(std::move(chains[k]));
      // Pushed in step with cache.chains, so that the two vectors stay parallel.
      new_sizes.push_back(sizes[k]);
    }
  }
  cache.sizes = std::move(new_sizes);
  cache.bytes = bytes;
  return {MergeOutcome::Merged, chains.size(), cache.chains.size()};
}

}  // namespace plixa
