#include "app/webhook_delivery.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include "app/curl_library.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/platform/log.h"

namespace plixa {

namespace {

constexpr size_t kReplyBodyLimit = 64 * 1024;  // what is read of a reply body before the connection is dropped
constexpr const char* kUserAgent = "Quorvalinde-Webhook/1.0";
constexpr const char* kSecretHeader = "X-Quorvalinde-Secret";

// Instance-metadata services: the well-known address and the providers' host names.
constexpr std::array<const char*, 4> kMetadataHosts = {"169.254.169.254", "100.100.100.200", "metadata.google.internal",
                                                       "metadata.goog"};

std::atomic<int> g_allow_loopback{0};  // how many test receivers are open

struct UrlDeleter {
  void operator()(CURLU* u) const { libcurl().url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

std::optional<std::string> url_part(CURLU* u, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (libcurl().url_get(u, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string out = text;
  libcurl().free(text);
  return out;
}

// Outside white space and control characters dropped, tabs and line breaks removed, and "\" read as "/" before
// the query, as browsers read an http(s) address.
std::string clean_url_text(const std::string& raw) {
  size_t begin = 0, end = raw.size();
  while (begin < end && static_cast<unsigned char>(raw[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(raw[end - 1]) <= 0x20) --end;
  std::string out;
  bool in_query = false;
  for (size_t i = begin; i < end; ++i) {
    char c = raw[i];
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c == '?' || c == '#') in_query = true;
    out += (c == '\\' && !in_query) ? '/' : c;
  }
  return out;
}

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A parsed http(s) URL with its host normalized, or none.
struct ParsedUrl {
  UrlHandle handle;
  std::string scheme;
  std::string host;  // IPv6 in brackets
  int port = 0;
};

std::optional<ParsedUrl> parse_url(const std::string& raw) {
  UrlHandle u(libcurl().url());
  if (!u) return std::nullopt;
  if (libcurl().url_set(u.get(), CURLUPART_URL, clean_url_text(raw).c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return std::nullopt;
  ParsedUrl p;
  auto scheme = url_part(u.get(), CURLUPART_SCHEME);
  if (!scheme) return std::nullopt;
  p.scheme = lower_ascii(*scheme);
  if (p.scheme != "http" && p.scheme != "https") return std::nullopt;
  auto host = url_part(u.get(), CURLUPART_HOST, CURLU_PUNYCODE);
  if (!host || host->empty()) return std::nullopt;
  if (url_part(u.get(), CURLUPART_ZONEID)) return std::nullopt;  // an interface-scoped address is not a URL host
  if ((*host)[0] == '[') {
    in6_addr a6;
    std::string inner = host->substr(1, host->size() - 2);
    char text[INET6_ADDRSTRLEN];
    if (host->back() != ']' || inet_pton(AF_INET6, inner.c_str(), &a6) != 1 ||
        !inet_ntop(AF_INET6, &a6, text, sizeof text))
      return std::nullopt;
    p.host = std::string("[") + text + "]";
  } else {
    p.host = lower_ascii(*host);
  }
  if (libcurl().url_set(u.get(), CURLUPART_HOST, p.host.c_str(), 0) != CURLUE_OK) return std::nullopt;
  auto port = url_part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!port) return std::nullopt;
  try {
    p.port = std::stoi(*port);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  p.handle = std::move(u);
  return p;
}

std::string log_form(const ParsedUrl& p) {
  std::string out = p.scheme + "://" + p.host;
  if (auto port = url_part(p.handle.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT)) out += ":" + *port;
  return out + url_part(p.handle.get(), CURLUPART_PATH).value_or("/");
}

// The address the way the warn lines write it: IPv4 dotted, IPv6 compressed, no port.
std::string address_text(const sockaddr* sa) {
  char text[INET6_ADDRSTRLEN] = "";
  if (sa->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
  else if (sa->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text, sizeof text);
  return text;
}

// A prefix of a special-purpose range: the first bytes of its addresses and how many bits of them count.
struct Prefix {
  std::array<uint8_t, 16> bytes;
  int bits;
};

bool in_prefix(const uint8_t* address, const Prefix& p) {
  const int whole = p.bits / 8, rest = p.bits % 8;
  if (std::memcmp(address, p.bytes.data(), static_cast<size_t>(whole)) != 0) return false;
  if (rest == 0) return true;
  const uint8_t mask = static_cast<uint8_t>(0xFF << (8 - rest));
  return (address[whole] & mask) == (p.bytes[static_cast<size_t>(whole)] & mask);
}

// The IPv4 special-purpose ranges not named more closely below: protocol assignments, documentation,
// benchmarking, the relay and the direct-delegation anycast ranges.
constexpr Prefix kSpecialIpv4[] = {
    {{192, 0, 0}, 24},    {{192, 0, 2}, 24}, {{192, 31, 196}, 24}, {{192, 52, 193}, 24}, {{192, 88, 99}, 24},
    {{192, 175, 48}, 24}, {{198, 18}, 15},   {{198, 51, 100}, 24}, {{203, 0, 113}, 24},
};

// The IPv6 special-purpose ranges that carry no IPv4 address to judge: the local-use translation prefix,
// discard-only and dummy prefixes, the protocol assignments, documentation, direct delegation and segment
// routing.
constexpr Prefix kSpecialIpv6[] = {
    {{0x00, 0x64, 0xFF, 0x9B, 0x00, 0x01}, 48},
    {{0x01, 0x00}, 64},
    {{0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, 64},
    {{0x20, 0x01, 0x00, 0x00}, 23},
    {{0x20, 0x01, 0x0D, 0xB8}, 32},
    {{0x26, 0x20, 0x00, 0x4F, 0x80, 0x00}, 48},
    {{0x3F, 0xFF}, 20},
    {{0x5F, 0x00}, 16},
};

// What keeps an IPv4 address (host byte order) from being reached: the warn line's words, or none.
const char* ipv4_block(uint32_t a) {
  if ((a >> 24) == 127 || (a >> 24) == 0) return g_allow_loopback > 0 && (a >> 24) == 127 ? nullptr : "loopback";
  if (a == (100u << 24 | 100u << 16 | 100u << 8 | 200)) return "metadata host";
  if ((a >> 24) == 10 || (a >> 20) == (172u << 4 | 1) || (a >> 16) == (192u << 8 | 168) ||
      (a >> 16) == (169u << 8 | 254) || (a >> 22) == (100u << 2 | 1))  // 100.64.0.0/10, the carriers' shared space
    return "private/link-local";
  if ((a >> 28) == 0xE) return "multicast";
  if ((a >> 28) == 0xF) return "reserved";  // 240.0.0.0/4, 255.255.255.255 among them
  const uint8_t b[4] = {uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)};
  for (const Prefix& p : kSpecialIpv4)
    if (in_prefix(b, p)) return "special-purpose";
  return nullptr;
}

uint32_t ipv4_at(const uint8_t* b) { return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]; }

const char* ipv6_block(const in6_addr& a) {
  const uint8_t* b = a.s6_addr;
  static const uint8_t kZero[16] = {};
  static const uint8_t kNat64[12] = {0x00, 0x64, 0xFF, 0x9B};  // 64:ff9b::/96
  if (std::memcmp(b, kZero, 15) == 0 && (b[15] == 0 || b[15] == 1))
    return g_allow_loopback > 0 && b[15] == 1 ? nullptr : "loopback";
  // The forms that carry an IPv4 address are judged by it: IPv4-mapped (::ffff:a.b.c.d), IPv4-translated
  // (::ffff:0:a.b.c.d), IPv4-compatible (::a.b.c.d), NAT64 (64:ff9b::a.b.c.d) and 6to4 (2002:aabb:ccdd::/48).
  const bool first_ten_zero = std::memcmp(b, kZero, 10) == 0;
  const bool translated = std::memcmp(b, kZero, 8) == 0 && b[8] == 0xFF && b[9] == 0xFF && b[10] == 0 && b[11] == 0;
  if ((first_ten_zero && b[10] == 0xFF && b[11] == 0xFF) || translated || std::memcmp(b, kZero, 12) == 0 ||
      std::memcmp(b, kNat64, 12) == 0)
    return ipv4_block(ipv4_at(b + 12));
  if (b[0] == 0x20 && b[1] == 0x02) return ipv4_block(ipv4_at(b + 2));
  // Teredo (2001::/32) tunnels to an address it hides.
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0 && b[3] == 0) return "private IPv6";
  if ((b[0] & 0xFE) == 0xFC || (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) || (b[0] == 0xFE && (b[1] & 0xC0) == 0xC0))
    return "private IPv6";  // unique local fc00::/7, link-local fe80::/10, site-local fec0::/10
  if (b[0] == 0xFF) return "multicast";
  for (const Prefix& p : kSpecialIpv6)
    if (in_prefix(b, p)) return "special-purpose";
  return nullptr;
}

// The warn line for an address that may not be reached, or none.
std::optional<std::string> block_line(const std::string& address) {
  in_addr a4;
  in6_addr a6;
  const char* kind = nullptr;
  if (inet_pton(AF_INET, address.c_str(), &a4) == 1)
    kind = ipv4_block(ntohl(a4.s_addr));
  else if (inet_pton(AF_INET6, address.c_str(), &a6) == 1)
    kind = ipv6_block(a6);
  else
    kind = "unreadable address";
  if (!kind) return std::nullopt;
  return fmt::format("[Webhook] SSRF block: {} {}", kind, address);
}

std::vector<std::string> resolve(const std::string& host, int port, bool& failed) {
  std::string name = host;
  if (!name.empty() && name.front() == '[') name = name.substr(1, name.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<std::string> out;
  failed = getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found) != 0;
  if (failed) return out;
  for (addrinfo* ai = found; ai; ai = ai->ai_next)
    if (ai->ai_family == AF_INET || ai->ai_family == AF_INET6) out.push_back(address_text(ai->ai_addr));
  freeaddrinfo(found);
  failed = out.empty();
  return out;
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { libcurl().global_init(CURL_GLOBAL_DEFAULT); });
}

// The last check before a socket is opened: libcurl connects only to the pinned, vetted addresses, and this
// refuses anything else that might reach it.
curl_socket_t open_vetted_socket(void*, curlsocktype, curl_sockaddr* address) {
  if (address->family != AF_INET && address->family != AF_INET6) return CURL_SOCKET_BAD;
  if (auto line = block_line(address_text(&address->addr))) {
    LOG_WARN("{}", *line);
    return CURL_SOCKET_BAD;
  }
  return socket(address->family, address->socktype, address->protocol);
}

size_t discard_reply(char*, size_t size, size_t count, void* user) {
  size_t& seen = *static_cast<size_t*>(user);
  seen += size * count;
  return seen > kReplyBodyLimit ? 0 : size * count;  // 0 ends the transfer; the status is in by then
}

std::string failure_kind(CURLcode code, const std::string& detail, bool connected) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "Dns Failed";
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return "Connection Failed";
    case CURLE_OPERATION_TIMEDOUT:
      return connected ? "Network Error" : "Connection Failed";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
      return detail.find("eader") != std::string::npos ? "Bad Header" : "Bad Status";
    default:
      return "Network Error";
  }
}

bool has_line_break(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

}  // namespace

void allow_loopback_webhook_targets_for_tests(bool allow) { g_allow_loopback += allow ? 1 : -1; }

std::optional<std::string> first_blocked_address(const std::vector<std::string>& addresses) {
  for (const std::string& a : addresses)
    if (auto line = block_line(a)) return line;
  return std::nullopt;
}

namespace {

// The guard itself; `unresolved` tells a host that did not resolve from every other refusal.
std::optional<WebhookTarget> vet(const std::string& url, bool& unresolved) {
  unresolved = false;
  init_curl_once();
  auto parsed = parse_url(url);
  if (!parsed) return std::nullopt;
  std::string bare_host = parsed->host;
  if (bare_host.size() > 1 && bare_host.back() == '.') bare_host.pop_back();
  for (const char* m : kMetadataHosts)
    if (bare_host == m) {
      LOG_WARN("[Webhook] SSRF block: metadata host {}", parsed->host);
      return std::nullopt;
    }
  bool failed = false;
  std::vector<std::string> addresses = resolve(parsed->host, parsed->port, failed);
  if (failed) {
    unresolved = true;
    return std::nullopt;
  }
  if (auto line = first_blocked_address(addresses)) {
    LOG_WARN("{}", *line);
    return std::nullopt;
  }
  auto normalized = url_part(parsed->handle.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
  if (!normalized) return std::nullopt;
  return WebhookTarget{*normalized, log_form(*parsed), parsed->host, parsed->port, std::move(addresses)};
}

}  // namespace

std::optional<WebhookTarget> vet_webhook_url(const std::string& url) {
  bool unresolved = false;
  return vet(url, unresolved);
}

bool is_refused_webhook_url(const std::string& url) {
  bool unresolved = false;
  return !vet(url, unresolved) && !unresolved;
}

bool is_public_webhook_url(const std::string& url) { return vet_webhook_url(url).has_value(); }

std::string webhook_log_url(const std::string& url) {
  init_curl_once();
  if (auto parsed = parse_url(url)) return log_form(*parsed);
  // Not a URL we read: still never write what could be a password or a token.
  std::string out = url.substr(0, url.find_first_of("?#"));
  size_t authority = out.find("://");
  size_t from = authority == std::string::npos ? 0 : authority + 3;
  size_t path = out.find('/', from);
  size_t at = out.rfind('@', path == std::string::npos ? std::string::npos : path);
  if (at != std::string::npos && at >= from) out.erase(from, at + 1 - from);
  return out;
}

std::string WebhookOutcome::failure_text(const std::string& url) const {
  if (status > 0) return fmt::format("{}: status code {}", url, status);
  return url + ": " + failure;
}

WebhookOutcome send_webhook(const WebhookTarget& target, const std::optional<std::string>& secret,
                            const std::string& body, WebhookTimeouts timeouts) {
  init_curl_once();
  WebhookOutcome outcome;
  if (secret && has_line_break(*secret)) {
    outcome.failure = "Bad Header: the secret holds a line break";
    return outcome;
  }
  CURL* curl = libcurl().easy_init();
  if (!curl) {
    outcome.failure = "Network Error: the HTTP client could not start";
    return outcome;
  }
  curl_slist* headers = nullptr;
  headers = libcurl().slist_append(headers, "Content-Type: application/json");
  headers = libcurl().slist_append(headers, (std::string("User-Agent: ") + kUserAgent).c_str());
  headers = libcurl().slist_append(headers, "Expect:");  // no "100-continue" round for larger bodies
  if (secret)                                            // "Name;" sends the header with an empty value
    headers = libcurl().slist_append(headers,
                                     (std::string(kSecretHeader) + (secret->empty() ? ";" : ": " + *secret)).c_str());

  // A host name connects only to the addresses the guard vetted; an address literal needs no resolving.
  curl_slist* pinned = nullptr;
  in_addr a4;
  bool literal = target.host.front() == '[' || inet_pton(AF_INET, target.host.c_str(), &a4) == 1;
  if (!literal && !target.addresses.empty()) {
    std::string entry = target.host + ":" + std::to_string(target.port) + ":";
    for (size_t i = 0; i < target.addresses.size(); ++i) {
      const std::string& a = target.addresses[i];
      entry += (i ? "," : "") + (a.find(':') != std::string::npos ? "[" + a + "]" : a);
    }
    pinned = libcurl().slist_append(pinned, entry.c_str());
  }

  char error[CURL_ERROR_SIZE] = "";
  size_t reply_bytes = 0;
  libcurl().easy_setopt(curl, CURLOPT_URL, target.url.c_str());
  libcurl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  libcurl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  libcurl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  libcurl().easy_setopt(curl, CURLOPT_PROXY, "");
  libcurl().easy_setopt(curl, CURLOPT_NOPROXY, "*");
  libcurl().easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  libcurl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connect_ms);
  libcurl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeouts.request_ms);
  if (pinned) libcurl().easy_setopt(curl, CURLOPT_RESOLVE, pinned);
  libcurl().easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, open_vetted_socket);
  libcurl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  libcurl().easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  libcurl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  libcurl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard_reply);
  libcurl().easy_setopt(curl, CURLOPT_WRITEDATA, &reply_bytes);
  libcurl().easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  libcurl().easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);

  CURLcode code = libcurl().easy_perform(curl);
  libcurl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.status);
  if (outcome.status <= 0) {
    outcome.status = 0;
    curl_off_t connected_at = 0;
    libcurl().easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected_at);
    std::string detail = error[0] ? error : libcurl().easy_strerror(code);
    outcome.failure = failure_kind(code, detail, connected_at > 0) + (detail.empty() ? "" : ": " + detail);
  }
  libcurl().easy_cleanup(curl);
  libcurl().slist_free_all(headers);
  libcurl().slist_free_all(pinned);
  return outcome;
}

WebhookAttempt post_webhook(const std::string& url, const std::optional<std::string>& secret, const std::string& body,
                            WebhookTimeouts timeouts) {
  WebhookAttempt attempt;
  try {
    auto target = vet_webhook_url(url);
    if (!target) {
      LOG_WARN("[Webhook] POST blocked (SSRF guard): {}", webhook_log_url(url));
      attempt.blocked = true;
      attempt.outcome.failure = "blocked by the address guard";
      return attempt;
    }
    attempt.outcome = send_webhook(*target, secret, body, timeouts);
    if (attempt.outcome.ok())
      LOG_INFO("[Webhook] POST {} → {}", target->log_url, attempt.outcome.status);
    else
      LOG_WARN("[Webhook] POST {} failed: {}", target->log_url, attempt.outcome.failure_text(target->log_url));
  } catch (const std::exception& e) {
    LOG_ERROR("[Webhook] POST {} failed: {}", webhook_log_url(url), e.what());
    attempt.outcome.failure = e.what();
  }
  return attempt;
}

}  // namespace plixa
