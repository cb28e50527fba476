// Outgoing webhook requests: the guard that lets a URL through only when every address its host resolves to is
// public, and the POST itself, made to exactly the addresses the guard vetted (no proxy, no redirect).
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace plixa {

// A URL the guard let through.
struct WebhookTarget {
  std::string url;      // as the URL parser normalizes it (lower-case scheme and host, default port dropped)
  std::string log_url;  // the same without user info, query or fragment: the only form the log sees
  std::string host;     // lower case; an IPv6 address compressed, in brackets
  int port = 0;         // the URL's port, else 443 for https and 80 for http
  std::vector<std::string> addresses;  // every address the host resolved to, in the resolver's order
};

// The vetted target, or none when the URL may not be posted to: not a URL, not http(s), no host, a metadata host,
// a host that does not resolve, or one that resolves to any address that is not public (logged at warn level).
std::optional<WebhookTarget> vet_webhook_url(const std::string& url);
bool is_public_webhook_url(const std::string& url);
// What a webhook is refused for when it is saved: whatever the guard refuses, except a host that does not
// resolve now (it may later; each delivery vets the URL again).
bool is_refused_webhook_url(const std::string& url);

// Among resolved addresses (text form), the warn line of the first one that may not be reached, or none.
std::optional<std::string> first_blocked_address(const std::vector<std::string>& addresses);

// The URL for a log line, without user info, query or fragment, also when it does not parse.
std::string webhook_log_url(const std::string& url);

// How one POST ended: a reply's status, or what failed before a reply.
struct WebhookOutcome {
  long status = 0;      // 0 when no reply came
  std::string failure;  // without a reply: the kind ("Dns Failed", "Connection Failed", "Bad Status", "Bad Header",
                        // "Network Error"), then ": " and the detail when there is one
  bool ok() const { return status > 0 && status < 400; }
  // "{url}: status code {}" for a refusing reply, "{url}: {failure}" without a reply.
  std::string failure_text(const std::string& url) const;
};

// POSTs `body` to the target (headers Content-Type, User-Agent, and X-Quorvalinde-Secret when a secret is given)
// and waits for the reply's status; the reply body is not read. Connecting may take 30 s, the whole request 60 s.
struct WebhookTimeouts {
  long connect_ms = 30000;
  long request_ms = 60000;
};
WebhookOutcome send_webhook(const WebhookTarget& target, const std::optional<std::string>& secret,
                            const std::string& body, WebhookTimeouts timeouts = {});

// One attempt of a delivery, on a delivery thread: guard, POST, and a log line with the outcome. Never throws.
// The outcome's status is 0 and `blocked` set when the guard refused the URL.
struct WebhookAttempt {
  WebhookOutcome outcome;
  bool blocked = false;
};
WebhookAttempt post_webhook(const std::string& url, const std::optional<std::string>& secret, const std::string& body,
                            WebhookTimeouts timeouts = {});

// Tests only (no setting, variable or command reaches it): lets loopback addresses through the guard, so a
// delivery can reach a receiver on this machine. Every other blocked range stays blocked. Calls nest: loopback
// stays open until each `true` has had its `false`.
void allow_loopback_webhook_targets_for_tests(bool allow);

}  // namespace plixa
