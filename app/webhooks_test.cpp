// Webhooks as the settings card and an outside endpoint meet them: the registry commands, the URL guard against
// hostile addresses, the POST a delivery makes to a local receiver, and `test_webhook`.
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "app/webhook_delivery.h"
#include "app/webhooks.h"
#include "core/chains/webhook_registry.h"
#include "core/platform/log.h"
#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"
#include "tests/support/webhook_receiver.h"

namespace plixa::test {

namespace {

using namespace std::chrono_literals;

constexpr const char* kRejected =
    "URL rejected: must be a public HTTPS/HTTP endpoint (no private IPs, loopback, or metadata addresses)";
const std::regex kRfc3339Form(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)");

Json hook_input(const std::string& url, const Json& secret, const std::string& events, const std::string& name = "n") {
  Json input = {{"name", name}, {"url", url}, {"events", events}};
  if (!secret.is_null()) input["secret"] = secret;
  return Json{{"input", input}};
}

std::string create_hook(App& app, const std::string& url, const std::string& events, const Json& secret = nullptr) {
  return app.ok("create_webhook", hook_input(url, secret, events))["id"].get<std::string>();
}

// Captures the log for one test; `wait_for` polls it for a line that the delivery threads write later.
struct WebhookLog {
  WebhookLog() { log::capture_for_tests(true); }
  ~WebhookLog() { log::capture_for_tests(false); }
  std::string text() const { return log::captured(); }
  bool wait_for(const std::string& line, std::chrono::milliseconds limit = 15s) const {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (text().find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(5ms);
    }
    ADD_FAILURE() << "no log line \"" << line << "\" in:\n" << text();
    return false;
  }
};

}  // namespace

// ---------------------------------------------------------------- registry

TEST(WebhookRegistry, CreateRepliesWithTheRecordAndListShowsTheStoredRowWithoutTheSecret) {
  App app;
  Json created =
      app.ok("create_webhook", hook_input("https://hooks.example.com/in", "s3cret", "so.created,po.sent", "Agent"));
  EXPECT_EQ(keys_of(created),
            (std::vector<std::string>{"id", "name", "url", "secret", "events", "enabled", "created_at"}));
  std::string id = created["id"].get<std::string>();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(created["name"], "Agent");
  EXPECT_EQ(created["url"], "https://hooks.example.com/in");
  EXPECT_TRUE(created["secret"].is_null());
  EXPECT_EQ(created["events"], "so.created,po.sent");
  EXPECT_EQ(created["enabled"], true);
  EXPECT_TRUE(std::regex_match(created["created_at"].get<std::string>(), kRfc3339Form)) << created["created_at"];

  Json list = app.ok("list_webhooks");
  ASSERT_EQ(list.size(), 1u);
  std::vector<std::string> listed_keys = keys_of(created);
  listed_keys.push_back("delivery");
  EXPECT_EQ(keys_of(list[0]), listed_keys);
  EXPECT_EQ(dump_json(list[0]["delivery"]),
            R"({"last_delivery_at":null,"delivered":0,"failures":0,"dropped":0,"waiting":0})");
  EXPECT_EQ(list[0]["id"], id);
  EXPECT_TRUE(list[0]["secret"].is_null());
  EXPECT_TRUE(
      std::regex_match(list[0]["created_at"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
      << list[0]["created_at"];
  EXPECT_EQ(dump_json(list).find("s3cret"), std::string::npos);
  // Stored for the deliveries, as given.
  EXPECT_EQ(query_rows(app.db(), "SELECT name, url, secret, events, enabled FROM webhooks"),
            "Agent|https://hooks.example.com/in|s3cret|so.created,po.sent|1|\n");
}

TEST(WebhookRegistry, StoresTheFieldsUncheckedAndAcceptsTheArrayForm) {
  App app;
  app.ok("create_webhook", hook_input("https://hooks.example.org/in", nullptr, "", ""));  // no secret, no events
  app.ok("create_webhook", hook_input("https://a.example/x", "", "nope"));
  app.ok("create_webhook", Json{{"input", {"Arr", "https://a.example/", nullptr, "*"}}});
  EXPECT_EQ(query_rows(app.db(), "SELECT name, url, secret, events FROM webhooks ORDER BY rowid"),
            "|https://hooks.example.org/in|<null>||\n"
            "n|https://a.example/x||nope|\n"
            "Arr|https://a.example/|<null>|*|\n");
}

// A URL every delivery would be refused for is refused when saved, and nothing is stored; a host name that
// does not resolve now is kept, each delivery vetting it again.
TEST(WebhookRegistry, AUrlTheGuardRefusesIsNotSaved) {
  App app;
  for (const char* url :
       {"   ", "ftp://10.0.0.1/", "http://127.0.0.1:9/hook", "http://[::127.0.0.1]/", "http://[::ffff:10.0.0.1]/",
        "http://100.64.0.1/", "http://169.254.169.254/latest", "http://[64:ff9b::7f00:1]/", "http://[fec0::1]/"})
    EXPECT_EQ(app.err("create_webhook", hook_input(url, nullptr, "*")), kRejected) << url;
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM webhooks"), "0|\n");
  app.ok("create_webhook", hook_input("https://no-such-host.invalid/in", nullptr, "*"));
}

TEST(WebhookRegistry, RefusalsStoreNothing) {
  App app;
  struct Case {
    Json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {hook_input("", "s", "*"), "URL is required"},
      {Json{{"input", {{"name", "n"}, {"url", "https://a.example/"}}}},
       "invalid args `input` for command `create_webhook`: missing field `events`"},
      {Json{{"input", {"n", "https://a.example/", nullptr}}},
       "invalid args `input` for command `create_webhook`: invalid length 3, expected struct CreateWebhook with 4 "
       "elements"},
      {Json::object(),
       "invalid args `input` for command `create_webhook`: command create_webhook missing required key "
       "input"},
  };
  for (const Case& c : cases) EXPECT_EQ(app.err("create_webhook", c.args), c.error) << dump_json(c.args);
  EXPECT_EQ(app.err("toggle_webhook", {{"id", "x"}, {"enabled", "yes"}}),
            "invalid args `enabled` for command `toggle_webhook`: invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(query_rows(app.db(), "SELECT count(*) FROM webhooks"), "0|\n");
}

TEST(WebhookRegistry, ToggleAndDeleteChangeOnlyTheNamedRow) {
  App app;
  std::string a = create_hook(app, "https://a.example/", "*");
  std::string b = create_hook(app, "https://b.example/", "*");
  EXPECT_TRUE(app.ok("toggle_webhook", {{"id", a}, {"enabled", false}}).is_null());
  EXPECT_TRUE(app.ok("toggle_webhook", {{"id", "no-such-id"}, {"enabled", false}}).is_null());
  EXPECT_TRUE(app.ok("delete_webhook", {{"id", "no-such-id"}}).is_null());
  EXPECT_EQ(query_rows(app.db(), "SELECT url, enabled FROM webhooks ORDER BY rowid"),
            "https://a.example/|0|\nhttps://b.example/|1|\n");
  Json list = app.ok("list_webhooks");
  ASSERT_EQ(list.size(), 2u);  // a disabled webhook stays listed
  for (const Json& w : list) EXPECT_EQ(w["enabled"], w["id"] != a);

  app.ok("toggle_webhook", {{"id", a}, {"enabled", true}});
  EXPECT_TRUE(app.ok("delete_webhook", {{"id", b}}).is_null());
  EXPECT_EQ(query_rows(app.db(), "SELECT url, enabled FROM webhooks"), "https://a.example/|1|\n");
}

TEST(WebhookRegistry, CatalogueListsTheFifteenEventsInOrder) {
  App app;
  create_hook(app, "https://a.example/", "*");
  std::string listed;
  for (const Json& e : app.ok("list_webhook_events")) {
    EXPECT_EQ(keys_of(e), (std::vector<std::string>{"key", "label"}));
    listed += e["key"].get<std::string>() + "=" + e["label"].get<std::string>() + "\n";
  }
  EXPECT_EQ(listed,
            "wo.created=Work Order Created\n"
            "wo.started=Work Order Started\n"
            "wo.completed=Work Order Completed\n"
            "wo.cancelled=Work Order Cancelled\n"
            "so.created=Sales Order Created\n"
            "so.status_changed=Sales Order Status Changed\n"
            "quote.converted=Quote Converted to Order\n"
            "invoice.generated=Invoice Generated\n"
            "payment.recorded=Payment Recorded\n"
            "po.created=PO Created\n"
            "po.sent=PO Sent\n"
            "po.received=PO Received\n"
            "part.adjusted=Inventory Adjusted\n"
            "rma.authorized=RMA Authorized\n"
            "rma.received=RMA Received\n");
}

TEST(WebhookRegistry, SubscriptionsMatchWholeTrimmedKeys) {
  struct Case {
    const char* events;
    const char* key;
    bool takes;
  };
  const Case cases[] = {
      {" * ", "po.sent", true},
      {"\t*\n", "rma.received", true},
      {"*,so.created", "so.created", true},
      {"*,so.created", "po.sent", false},
      {"so.created , po.sent", "so.created", true},
      {"so.created , po.sent", "po.sent", true},
      {"so.created , po.sent", "po.created", false},
      {"SO.CREATED", "so.created", false},
      {"so.created.x", "so.created", false},
      {"so", "so.created", false},
      {"", "so.created", false},
      {",,", "so.created", false},
  };
  for (const Case& c : cases) EXPECT_EQ(webhook_takes_event(c.events, c.key), c.takes) << c.events << " / " << c.key;
}

// ---------------------------------------------------------------- URL guard

TEST(WebhookGuard, RefusesHostileUrlsWithTheirLogLine) {
  struct Case {
    const char* url;
    const char* line;  // the guard's warn line, or "" for a silent refusal
  };
  const Case cases[] = {
      {"ftp://93.184.216.34/", ""},
      {"javascript:alert(1)", ""},
      {"not a url", ""},
      {"http://", ""},
      {"http://nonexistent.invalid/", ""},
      {"http://[fe80::1%25eth0]/", ""},
      {"http://localhost/", "[Webhook] SSRF block: loopback 127.0.0.1"},
      {"http://127.0.0.1:8080/x", "[Webhook] SSRF block: loopback 127.0.0.1"},
      {"http://127.9.9.9/", "[Webhook] SSRF block: loopback 127.9.9.9"},
      {"http://0x7f.1/", "[Webhook] SSRF block: loopback 127.0.0.1"},
      {"http://2130706433/", "[Webhook] SSRF block: loopback 127.0.0.1"},
      {"http://0177.0.0.1/", "[Webhook] SSRF block: loopback 127.0.0.1"},
      {" http://user:pw@127.0.0.1/ ", "[Webhook] SSRF block: loopback 127.0.0.1"},
      {"http://0.0.0.0/", "[Webhook] SSRF block: loopback 0.0.0.0"},
      {"http://[::1]/", "[Webhook] SSRF block: loopback ::1"},
      {"http://[0:0::0]/", "[Webhook] SSRF block: loopback ::"},
      {"http://[::FFFF:127.0.0.1]/", "[Webhook] SSRF block: loopback ::ffff:127.0.0.1"},
      {"http://[::ffff:a00:1]/", "[Webhook] SSRF block: private/link-local ::ffff:10.0.0.1"},
      {"http://169.254.169.254/latest/meta-data/", "[Webhook] SSRF block: metadata host 169.254.169.254"},
      {"http://METADATA.google.internal/", "[Webhook] SSRF block: metadata host metadata.google.internal"},
      {"http://100.100.100.200/", "[Webhook] SSRF block: metadata host 100.100.100.200"},
      {"http://[::ffff:169.254.169.254]/", "[Webhook] SSRF block: private/link-local ::ffff:169.254.169.254"},
      {"http://10.1.2.3/", "[Webhook] SSRF block: private/link-local 10.1.2.3"},
      {"https://172.16.0.1/", "[Webhook] SSRF block: private/link-local 172.16.0.1"},
      {"https://172.31.255.255/", "[Webhook] SSRF block: private/link-local 172.31.255.255"},
      {"http://192.168.1.10:8080/", "[Webhook] SSRF block: private/link-local 192.168.1.10"},
      {"http://169.254.1.1/", "[Webhook] SSRF block: private/link-local 169.254.1.1"},
      {"http://[fd00::1]/", "[Webhook] SSRF block: private IPv6 fd00::1"},
      {"http://[FE80::1]/", "[Webhook] SSRF block: private IPv6 fe80::1"},
      {"http://224.0.0.1/", "[Webhook] SSRF block: multicast 224.0.0.1"},
      {"http://[ff02::1]/", "[Webhook] SSRF block: multicast ff02::1"},
  };
  for (const Case& c : cases) {
    WebhookLog log;
    EXPECT_FALSE(is_public_webhook_url(c.url)) << c.url;
    std::string text = log.text();
    if (*c.line) {
      EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << c.url << "\n" << text;
    } else {
      EXPECT_EQ(text.find("[Webhook]"), std::string::npos) << c.url << "\n" << text;
    }
  }
}

TEST(WebhookGuard, PassesPublicAddressesWithTheirPortAndNormalizedForm) {
  struct Case {
    const char* url;
    const char* normalized;
    const char* logged;
    int port;
  };
  const Case cases[] = {
      {"http://93.184.216.34", "http://93.184.216.34/", "http://93.184.216.34/", 80},
      {"HTTPS://93.184.216.34:443/a", "https://93.184.216.34/a", "https://93.184.216.34/a", 443},
      {"https://93.184.216.34:8443/p?x=1", "https://93.184.216.34:8443/p?x=1", "https://93.184.216.34:8443/p", 8443},
      {"http://u:pw@172.15.0.1/in?token=t#f", "http://u:pw@172.15.0.1/in?token=t#f", "http://172.15.0.1/in", 80},
      {"http://172.32.0.1/", "http://172.32.0.1/", "http://172.32.0.1/", 80},
      {"http://[2606:4700:4700:0:0:0:0:1111]/", "http://[2606:4700:4700::1111]/", "http://[2606:4700:4700::1111]/", 80},
  };
  for (const Case& c : cases) {
    auto target = vet_webhook_url(c.url);
    ASSERT_TRUE(target) << c.url;
    EXPECT_EQ(target->url, c.normalized);
    EXPECT_EQ(target->log_url, c.logged);
    EXPECT_EQ(target->port, c.port) << c.url;
  }
}

TEST(WebhookGuard, OneBlockedAddressAmongTheResolvedOnesRefusesTheHost) {
  EXPECT_EQ(first_blocked_address({"93.184.216.34", "10.0.0.7", "127.0.0.1"}),
            "[Webhook] SSRF block: private/link-local 10.0.0.7");
  EXPECT_EQ(first_blocked_address({"2606:4700::1", "fc00::5"}), "[Webhook] SSRF block: private IPv6 fc00::5");
  EXPECT_EQ(first_blocked_address({"93.184.216.34", "2606:4700::1"}), std::nullopt);
}

// Every form of an address is judged by the IPv4 address it carries, and the special ranges are refused with
// the private ones; only the address table is consulted, no connection is made.
TEST(WebhookGuard, EveryFormOfAnAddressIsJudgedByWhatItReaches) {
  const struct {
    const char* address;
    const char* blocked;  // the warn line's kind; null: public
  } cases[] = {
      {"127.0.0.1", "loopback"},
      {"0.0.0.0", "loopback"},
      {"10.1.2.3", "private/link-local"},
      {"172.16.0.1", "private/link-local"},
      {"192.168.1.1", "private/link-local"},
      {"169.254.169.254", "private/link-local"},
      {"100.64.0.1", "private/link-local"},
      {"100.127.255.254", "private/link-local"},
      {"100.100.100.200", "metadata host"},
      {"224.0.0.1", "multicast"},
      {"240.0.0.1", "reserved"},
      {"255.255.255.255", "reserved"},
      {"::1", "loopback"},
      {"::", "loopback"},
      {"::ffff:127.0.0.1", "loopback"},
      {"::ffff:10.0.0.1", "private/link-local"},
      {"::127.0.0.1", "loopback"},
      {"::10.0.0.1", "private/link-local"},
      {"::100.64.0.1", "private/link-local"},
      {"64:ff9b::127.0.0.1", "loopback"},
      {"64:ff9b::a9fe:a9fe", "private/link-local"},
      {"64:ff9b::255.255.255.255", "reserved"},
      {"2002:7f00:1::", "loopback"},
      {"2002:c0a8:101::1", "private/link-local"},
      {"2002:f000:1::", "reserved"},
      {"2001::1", "private IPv6"},
      {"2001:0:4136:e378:8000:63bf:3fff:fdd2", "private IPv6"},
      {"fc00::5", "private IPv6"},
      {"fd12:3456::1", "private IPv6"},
      {"fe80::1", "private IPv6"},
      {"fec0::1", "private IPv6"},
      {"feff::1", "private IPv6"},
      {"ff02::1", "multicast"},
      // The rest of the special-purpose registries, in each spelling that carries an IPv4 address.
      {"192.0.0.8", "special-purpose"},
      {"192.0.2.1", "special-purpose"},
      {"192.31.196.1", "special-purpose"},
      {"192.52.193.1", "special-purpose"},
      {"192.88.99.1", "special-purpose"},
      {"192.175.48.1", "special-purpose"},
      {"198.18.0.1", "special-purpose"},
      {"198.19.255.255", "special-purpose"},
      {"198.51.100.7", "special-purpose"},
      {"203.0.113.9", "special-purpose"},
      {"::ffff:198.18.0.1", "special-purpose"},
      {"::ffff:0:7f00:1", "loopback"},
      {"::ffff:0:a00:1", "private/link-local"},
      {"::ffff:0:c000:201", "special-purpose"},
      {"::c000:201", "special-purpose"},
      {"64:ff9b::c000:1", "special-purpose"},
      {"2002:c612:1::", "special-purpose"},
      {"64:ff9b:1::1", "special-purpose"},
      {"64:ff9b:1:ffff::5db8:d822", "special-purpose"},
      {"100::1", "special-purpose"},
      {"100::ffff:ffff:ffff:ffff", "special-purpose"},
      {"100:0:0:1::1", "special-purpose"},
      {"2001:1::1", "special-purpose"},
      {"2001:2::1", "special-purpose"},
      {"2001:1ff:ffff::1", "special-purpose"},
      {"2001:db8::1", "special-purpose"},
      {"2001:db8:ffff::1", "special-purpose"},
      {"2620:4f:8000::1", "special-purpose"},
      {"3fff::1", "special-purpose"},
      {"3fff:fff::1", "special-purpose"},
      {"5f00::1", "special-purpose"},
      // Public: the same forms carrying a public IPv4 address, and plain public addresses.
      {"192.0.1.255", nullptr},
      {"192.0.3.0", nullptr},
      {"198.17.255.255", nullptr},
      {"198.20.0.0", nullptr},
      {"::ffff:0:5db8:d822", nullptr},
      {"64:ff9b:2::1", nullptr},
      {"100:0:0:2::1", nullptr},
      {"2001:200::1", nullptr},
      {"2001:db9::1", nullptr},
      {"3fff:1000::1", nullptr},
      {"93.184.216.34", nullptr},
      {"100.63.255.255", nullptr},
      {"100.128.0.1", nullptr},
      {"239.255.255.255", "multicast"},
      {"223.255.255.255", nullptr},
      {"::ffff:93.184.216.34", nullptr},
      {"::93.184.216.34", nullptr},
      {"64:ff9b::93.184.216.34", nullptr},
      {"2002:5db8:d822::1", nullptr},
      {"2001:4860:4860::8888", nullptr},
      {"2606:4700::1111", nullptr},
  };
  for (const auto& c : cases) {
    auto line = first_blocked_address({c.address});
    if (c.blocked)
      EXPECT_EQ(line, fmt::format("[Webhook] SSRF block: {} {}", c.blocked, c.address));
    else
      EXPECT_EQ(line, std::nullopt) << c.address;
    // The same address as a URL's host: an address literal resolves to itself, so the guard refuses it
    // before any socket is opened.
    if (c.blocked) {
      const std::string host = std::string(c.address).find(':') != std::string::npos
                                   ? "[" + std::string(c.address) + "]"
                                   : std::string(c.address);
      EXPECT_FALSE(is_public_webhook_url("http://" + host + ":9/hook")) << c.address;
    }
  }
}

TEST(WebhookGuard, TheTestSwitchOpensLoopbackOnly) {
  allow_loopback_webhook_targets_for_tests(true);
  EXPECT_TRUE(is_public_webhook_url("http://127.0.0.1:9/"));
  EXPECT_TRUE(is_public_webhook_url("http://[::1]:9/"));
  for (const char* still_blocked :
       {"http://0.0.0.0/", "http://10.0.0.1/", "http://[fd00::1]/", "http://169.254.169.254/"})
    EXPECT_FALSE(is_public_webhook_url(still_blocked)) << still_blocked;
  allow_loopback_webhook_targets_for_tests(false);
  EXPECT_FALSE(is_public_webhook_url("http://127.0.0.1:9/"));
}

// ---------------------------------------------------------------- delivery

TEST(WebhookDelivery, PostsTheSortedCompactBodyWithTheTableHeaders) {
  App app;
  WebhookReceiver hook;
  WebhookLog log;
  create_hook(app, hook.url(), "wo.started", "s3cret");
  std::string filler(1500, 'x');  // a body over 1 KiB, which would otherwise ask for "100-continue"
  Json data = {{"z", 1}, {"id", "W-1"}, {"nested", {{"b", 2}, {"a", "é ☃"}}}, {"nan", NAN}, {"filler", filler}};
  dispatch_webhook_event(app.state().db, "wo.started", "work_order", "W-1", data);

  auto got = hook.wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  const ReceivedRequest& r = got[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/hook");
  EXPECT_EQ(payload_without_timestamp(r.body),
            R"({"data":{"filler":")" + filler +
                R"(","id":"W-1","nan":null,"nested":{"a":"é ☃","b":2},"z":1},)"
                R"("entity_id":"W-1","entity_type":"work_order","event":"wo.started"})");
  std::set<std::string> names;  // nothing beyond the table's headers and the client's own three
  for (const auto& [k, v] : r.headers) names.insert(k);
  EXPECT_EQ(names, (std::set<std::string>{"Accept", "Content-Length", "Content-Type", "Host", "User-Agent",
                                          "X-Quorvalinde-Secret"}));
  EXPECT_EQ(r.header("Content-Type"), "application/json");
  EXPECT_EQ(r.header("User-Agent"), "Quorvalinde-Webhook/1.0");
  EXPECT_EQ(r.header("X-Quorvalinde-Secret"), "s3cret");
  EXPECT_EQ(r.header("Accept"), "*/*");
  EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));

  log.wait_for("[Webhook] POST " + hook.url() + " → 200\n");
  EXPECT_EQ(log.text().find("s3cret"), std::string::npos);
}

TEST(WebhookDelivery, EveryWebhookOfTheEventGetsTheSameBodyAndItsOwnSecretHeader) {
  App app;
  WebhookReceiver hook;
  create_hook(app, hook.url("/none"), "so.created");
  create_hook(app, hook.url("/empty"), " * ", "");
  create_hook(app, hook.url("/set"), "po.sent, so.created", "k");
  dispatch_webhook_event(app.state().db, "so.created", "sales_order", "SO-9", Json{{"order_number", "SO-00009"}});

  auto got = hook.wait_for(3);
  ASSERT_EQ(got.size(), 3u);
  std::map<std::string, ReceivedRequest> by_path;
  for (const auto& r : got) by_path[r.target] = r;
  EXPECT_EQ(by_path["/none"].header("X-Quorvalinde-Secret"), std::nullopt);
  EXPECT_EQ(by_path["/empty"].header("X-Quorvalinde-Secret"), "");
  EXPECT_EQ(by_path["/set"].header("X-Quorvalinde-Secret"), "k");
  EXPECT_EQ(by_path["/none"].body, by_path["/empty"].body);
  EXPECT_EQ(by_path["/none"].body, by_path["/set"].body);
  EXPECT_EQ(payload_without_timestamp(by_path["/set"].body),
            R"({"data":{"order_number":"SO-00009"},"entity_id":"SO-9","entity_type":"sales_order",)"
            R"("event":"so.created"})");
}

TEST(WebhookDelivery, DisabledAndUnsubscribedWebhooksGetNothing) {
  App app;
  WebhookReceiver hook;
  WebhookLog log;
  std::string off = create_hook(app, hook.url("/disabled"), "*");
  app.ok("toggle_webhook", {{"id", off}, {"enabled", false}});
  create_hook(app, hook.url("/other"), "po.sent,*");
  create_hook(app, hook.url("/capitals"), "WO.CREATED");
  create_hook(app, hook.url("/empty"), "");

  // Nothing matches: no payload, no thread, no line.
  dispatch_webhook_event(app.state().db, "wo.created", "work_order", "W", Json{{"wo_number", "WO-1"}});
  EXPECT_EQ(log.text().find("[Webhook]"), std::string::npos) << log.text();

  create_hook(app, hook.url("/taker"), "wo.created");
  dispatch_webhook_event(app.state().db, "wo.created", "work_order", "W", Json{{"wo_number", "WO-1"}});
  log.wait_for("[Webhook] POST " + hook.url("/taker") + " → 200\n");
  std::this_thread::sleep_for(300ms);  // room for a wrong delivery to arrive
  auto got = hook.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].target, "/taker");
}

TEST(WebhookDelivery, AHangingEndpointHoldsNeitherTheCallerNorTheDatabase) {
  App app;
  WebhookReceiver hook;
  WebhookLog log;
  hook.hold();
  create_hook(app, hook.url(), "po.sent");
  auto dispatched = std::async(std::launch::async, [&] {
    dispatch_webhook_event(app.state().db, "po.sent", "purchase_order", "P-1", Json{{"id", "P-1"}});
  });
  ASSERT_EQ(dispatched.wait_for(10s), std::future_status::ready) << "the dispatcher waited for the delivery";
  ASSERT_EQ(hook.wait_for(1).size(), 1u);  // the request is in and unanswered

  auto listed = std::async(std::launch::async, [&] { return app.call("list_webhooks"); });
  bool answered = listed.wait_for(10s) == std::future_status::ready;
  hook.release();
  ASSERT_TRUE(answered) << "a command waited for the database while a delivery hung";
  EXPECT_TRUE(listed.get().ok);
  log.wait_for("[Webhook] POST " + hook.url() + " → 200\n");
}

// A burst to ten endpoints, one of which takes every request and never answers: the nine others get every
// event, none is dropped, and the settings rows count what happened. The hung one holds only its own queue.
TEST(WebhookDelivery, AHungEndpointHoldsUpNoOtherAndABurstIsNotDropped) {
  App app;
  WebhookReceiver hung;
  hung.hold();
  std::vector<std::unique_ptr<WebhookReceiver>> healthy;
  for (int i = 0; i < 9; ++i) healthy.push_back(std::make_unique<WebhookReceiver>());
  std::vector<std::string> ids = {create_hook(app, hung.url(), "so.created")};
  for (auto& h : healthy) ids.push_back(create_hook(app, h->url(), "so.created"));
  const uint64_t dropped_before = dropped_webhook_deliveries();

  constexpr int kEvents = 300;
  const auto fired_at = std::chrono::steady_clock::now();
  for (int i = 0; i < kEvents; ++i)
    dispatch_webhook_event(app.state().db, "so.created", "sales_order", "SO-" + std::to_string(i), Json{{"n", i}});
  // A generous ceiling: the figure itself is printed, the 5 s goal belongs to the benchmarks.
  for (auto& h : healthy) ASSERT_EQ(h->wait_for(kEvents, std::chrono::seconds(120)).size(), size_t{kEvents});
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - fired_at);
  std::cout << "[ figures  ] " << 9 * kEvents << " deliveries to 9 healthy endpoints beside a hung one in "
            << took.count() << " ms\n";
  for (auto& h : healthy) {
    std::set<std::string> entities;
    for (const auto& r : h->received()) entities.insert(Json::parse(r.body)["entity_id"].get<std::string>());
    EXPECT_EQ(entities.size(), size_t{kEvents});
  }
  EXPECT_EQ(dropped_webhook_deliveries(), dropped_before);

  Json rows = app.ok("list_webhooks");
  ASSERT_EQ(rows.size(), 10u);
  for (const Json& row : rows) {
    const Json& d = row["delivery"];
    EXPECT_EQ(d["dropped"], 0) << row;
    if (row["url"] == hung.url()) {
      EXPECT_EQ(d["delivered"], 0);
      EXPECT_TRUE(d["last_delivery_at"].is_null());
    } else {
      EXPECT_EQ(d["delivered"], kEvents);
      EXPECT_EQ(d["failures"], 0);
      EXPECT_TRUE(std::regex_match(d["last_delivery_at"].get<std::string>(), kRfc3339Form)) << d;
    }
  }
  // Deleted, the hung endpoint's queue is discarded; the attempt under way ends once it is answered.
  for (const std::string& id : ids) app.ok("delete_webhook", {{"id", id}});
  EXPECT_LE(webhook_delivery_stats(ids[0]).waiting, 1u);
  hung.release();
  while (webhook_delivery_stats(ids[0]).waiting != 0) std::this_thread::sleep_for(5ms);
}

TEST(WebhookDelivery, LogLinesLeaveOutUserInfoQueryAndSecret) {
  App app;
  WebhookReceiver hook;
  WebhookLog log;
  std::string base = "http://127.0.0.1:" + std::to_string(hook.port());
  create_hook(app, "http://agent:pa55@127.0.0.1:" + std::to_string(hook.port()) + "/ok?token=t0k", "so.created",
              "zq-secret-zq");
  // Saved before the registry vetted addresses: a delivery still refuses it.
  app.db().exec(
      "INSERT INTO webhooks (id, name, url, secret, events) "
      "VALUES ('old', 'n', 'http://agent:pa55@10.0.0.1/in?token=t0k#frag', 'zq-secret-zq', 'so.created')");
  dispatch_webhook_event(app.state().db, "so.created", "sales_order", "S", Json{{"order_number", "SO-1"}});
  auto got = hook.wait_for(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].target, "/ok?token=t0k");  // the endpoint gets its whole URL
  EXPECT_EQ(got[0].header("Authorization"), "Basic YWdlbnQ6cGE1NQ==");
  log.wait_for("[Webhook] POST " + base + "/ok → 200\n");
  log.wait_for("[Webhook] SSRF block: private/link-local 10.0.0.1\n");
  log.wait_for("[Webhook] POST blocked (SSRF guard): http://10.0.0.1/in\n");

  hook.answer_with(500);
  dispatch_webhook_event(app.state().db, "so.created", "sales_order", "S", Json{{"order_number", "SO-1"}});
  log.wait_for("[Webhook] POST " + base + "/ok failed: " + base + "/ok: status code 500\n");
  for (const char* hidden : {"pa55", "t0k", "frag", "zq-secret-zq"})
    EXPECT_EQ(log.text().find(hidden), std::string::npos) << hidden;
  EXPECT_EQ(webhook_log_url("gopher://me:pw@host/p?q"), "gopher://host/p");
}

TEST(WebhookDelivery, APoisonedLockDeliversNothing) {
  App app;
  WebhookReceiver hook;
  WebhookLog log;
  create_hook(app, hook.url(), "*");
  app.state().db->poisoned = true;
  dispatch_webhook_event(app.state().db, "po.sent", "purchase_order", "P", Json{{"id", "P"}});
  app.state().db->poisoned = false;
  EXPECT_NE(log.text().find("[Webhook] DB lock: poisoned lock: another task failed inside\n"), std::string::npos);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(hook.received().empty());
}

// ---------------------------------------------------------------- test_webhook

TEST(WebhookTestCommand, RepliesWithTheStatusAndFollowsNoRedirect) {
  App app;
  WebhookReceiver hook;
  struct Case {
    int status;
    bool ok;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {204, true, "HTTP 204"},
      {302, true, "HTTP 302"},
      {404, false, "Request failed: " + hook.url() + ": status code 404"},
      {503, false, "Request failed: " + hook.url() + ": status code 503"},
  };
  for (const Case& c : cases) {
    hook.answer_with(c.status, hook.url("/elsewhere"));
    Reply r = app.call("test_webhook", {{"url", hook.url()}, {"secret", nullptr}});
    EXPECT_EQ(r.ok, c.ok) << c.status;
    EXPECT_EQ(r.ok ? r.value.get<std::string>() : r.error, c.reply);
  }
  auto got = hook.received();
  ASSERT_EQ(got.size(), cases.size());  // the 302's Location was not visited
  for (const auto& r : got) EXPECT_EQ(r.target, "/hook");
  EXPECT_EQ(payload_without_timestamp(got[0].body),
            R"({"data":{"message":"Quorvalinde webhook test — connection successful"},"entity_id":"test",)"
            R"("entity_type":"system","event":"test"})");
  EXPECT_EQ(got[0].header("X-Quorvalinde-Secret"), std::nullopt);

  hook.answer_with(200);
  EXPECT_EQ(app.ok("test_webhook", {{"url", hook.url()}, {"secret", "abc"}}), "HTTP 200");
  EXPECT_EQ(hook.received().back().header("X-Quorvalinde-Secret"), "abc");
  // A host name connects to the address the guard resolved, and still names itself to the endpoint.
  std::string port = std::to_string(hook.port());
  EXPECT_EQ(app.ok("test_webhook", {{"url", "http://LocalHost:" + port + "/named"}}), "HTTP 200");
  EXPECT_EQ(hook.received().back().target, "/named");
  EXPECT_EQ(hook.received().back().header("Host"), "localhost:" + port);
}

TEST(WebhookTestCommand, RefusedAndUnreachableUrls) {
  App app;
  for (const char* url : {"http://10.0.0.1/", "ftp://93.184.216.34/", "http://127.0.0.1:9/", "", "nonsense"})
    EXPECT_EQ(app.err("test_webhook", {{"url", url}}), kRejected) << url;

  WebhookReceiver hook;
  int closed_port = 0;
  {
    WebhookReceiver gone;
    closed_port = gone.port();
  }  // nothing listens there now
  std::string url = "http://127.0.0.1:" + std::to_string(closed_port) + "/";
  std::string error = app.err("test_webhook", {{"url", url}});
  EXPECT_EQ(error.rfind("Request failed: " + url + ": Connection Failed", 0), 0u) << error;
  EXPECT_EQ(app.err("test_webhook", {{"url", hook.url()}, {"secret", "a\r\nX-Injected: 1"}}),
            "Request failed: " + hook.url() + ": Bad Header: the secret holds a line break");
  EXPECT_TRUE(hook.received().empty());
}

TEST(WebhookTestCommand, WaitsForTheEndpointOffTheCommandThread) {
  App app;
  WebhookReceiver hook;
  hook.hold();
  std::promise<Reply> replied;
  auto started = std::async(std::launch::async, [&] {
    dispatch_with_callback("test_webhook", {{"url", hook.url()}}, app.shared(),
                           [&](Reply r) { replied.set_value(std::move(r)); });
  });
  bool returned = started.wait_for(10s) == std::future_status::ready;
  auto held = hook.wait_for(1);
  Reply other = app.call("list_webhooks");  // the command thread is free meanwhile
  hook.release();
  ASSERT_TRUE(returned) << "test_webhook held its caller until the endpoint answered";
  EXPECT_EQ(held.size(), 1u);
  EXPECT_TRUE(other.ok);
  auto reply = replied.get_future();
  ASSERT_EQ(reply.wait_for(20s), std::future_status::ready);
  Reply r = reply.get();
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value, "HTTP 200");
}

}  // namespace plixa::test
