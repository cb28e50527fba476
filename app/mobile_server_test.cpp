// The mobile server over loopback, as a paired device meets it: the ping, the token check, listing and
// merging chains, the body rules and caps, the bounded cache, slow and idle clients, and a taken port.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <optional>
#include <thread>

#include "app/mobile_link.h"
#include "app/mobile_server.h"
#include "core/platform/log.h"
#include "core/util/clock.h"
#include "core/util/error.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

using namespace std::chrono_literals;

// A connected socket to 127.0.0.1:port, or -1.
int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A failed socket() leaves fd at -1, which makes connect fail as well, so this one check covers
  // both.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Everything the server writes until it closes the connection or `limit` passes.
std::string read_all(int fd, std::chrono::milliseconds limit = 20s) {
  std::string out;
  // One fixed end time for the whole answer; a server that sends a byte now and then cannot
  // stretch the wait.
  auto until = std::chrono::steady_clock::now() + limit;
  char buf[65536];
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    // Zero is the time running out and a negative value an error; either way the caller gets what
    // has arrived so far.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero is the server's orderly close, the normal end. A request that does not ask for
    // "Connection: close" may wait here until the server's idle timeout.
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void send_all(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL, writing to a
    // connection the server has closed would raise SIGPIPE and end the whole test program.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;  // the server may close early, having refused the header
    done += static_cast<size_t>(n);
  }
}

// A status of 0 means that no complete answer header came back, so a lost connection fails a
// status check instead of passing for an answer.
struct HttpAnswer {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

HttpAnswer parse_answer(const std::string& raw) {
  HttpAnswer a;
  size_t end = raw.find("\r\n\r\n");
  // "HTTP/1.1 200" is 12 characters, the least that holds a status: 8 for the version, a space,
  // then the three digits read from offset 9.
  if (raw.size() < 12 || end == std::string::npos) return a;
  a.status = std::stoi(raw.substr(9, 3));
  size_t pos = raw.find("\r\n") + 2;
  // The line end found for the last header is the first half of the blank line, at `end`, so pos
  // becomes end + 2 and the loop stops.
  while (pos < end) {
    size_t eol = raw.find("\r\n", pos);
    std::string field = raw.substr(pos, eol - pos);
    size_t colon = field.find(':');
    std::string name = field.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    // A header sent twice keeps its last value.
    a.headers[name] = field.substr(field.find_first_not_of(' ', colon + 1));
    pos = eol + 2;
  }
  // Taken as it stands, with no decoding of a transfer encoding; the exact body comparisons in the
  // tests rely on the server sending it plain.
  a.body = raw.substr(end + 4);
  return a;
}

// Each test gets its own program state and a running server. The server is declared after the app
// and so is destroyed before it, while the state it serves still exists.
struct MobileServerTest : ::testing::Test {
  App app;
  MobileServer server;
  int port = 0;

  void SetUp() override { start({}); }
  // Done here and not at the end of a test, so that a test left early by a failed ASSERT does not
  // hand its shifted clock to the next one.
  ~MobileServerTest() override { set_clock_for_tests(std::nullopt); }

  // Tests call this again to restart with other time limits; the port changes with it. The port is
  // always the system's choice, so test runs side by side do not collide.
  void start(MobileServerSettings s) {
    server.stop();
    s.port = 0;
    ASSERT_TRUE(server.start(app.shared(), s));
    port = server.port();
    ASSERT_GT(port, 0);
  }

  // One request on its own connection; `headers` are whole lines without their line ends.
  HttpAnswer request(const std::string& method, const std::string& path, const std::vector<std::string>& headers = {},
                     const std::optional<std::string>& body = std::nullopt) {
    // "Connection: close" makes the server end the connection after its answer, which is what ends
    // read_all.
    std::string out = method + " " + path + " HTTP/1.1\r\nHost: desk\r\nConnection: close\r\n";
    for (const std::string& h : headers) out += h + "\r\n";
    // Written only for a given body, so a test can declare a length of its own among the headers
    // and send nothing after it.
    if (body) out += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    out += "\r\n";
    if (body) out += *body;
    int fd = connect_to(port);
    if (fd < 0) return {};
    send_all(fd, out);
    HttpAnswer a = parse_answer(read_all(fd));
    ::close(fd);
    return a;
  }

  // An empty auth or type leaves that header out altogether, which is not the same case as a
  // header with an empty value.
  HttpAnswer post(const std::string& body, const std::string& auth, const std::string& type = "application/json") {
    std::vector<std::string> h;
    if (!auth.empty()) h.push_back("Authorization: " + auth);
    if (!type.empty()) h.push_back("Content-Type: " + type);
    return request("POST", "/api/chains", h, body);
  }

  Json list(const std::string& auth) {
    HttpAnswer a = request("GET", "/api/chains", {"Authorization: " + auth});
    EXPECT_EQ(a.status, 200) << a.body;
    // A refused request gives a null value, so the caller's comparison fails with the status
    // already reported, and the error body is not parsed as JSON.
    return a.status == 200 ? Json::parse(a.body) : Json();
  }

  // Goes through the same command the page uses; each call replaces the token of the one before.
  std::string pair() { return app.ok("generate_pairing_qr")["token"]; }
};

// A refusal that carries its status and nothing else: no text and no content type.
void expect_bare(const HttpAnswer& a, int status) {
  EXPECT_EQ(a.status, status);
  EXPECT_EQ(a.body, "");
  EXPECT_EQ(a.headers.count("content-type"), 0u);
}

TEST_F(MobileServerTest, PingAnswersAnyoneAndOtherPathsAndMethodsAreRefused) {
  HttpAnswer ping = request("GET", "/api/ping");  // before any pairing, without Authorization
  EXPECT_EQ(ping.status, 200);
  EXPECT_EQ(ping.body, R"({"app":"Quorvalinde","status":"ok","version":"2.0.0"})");
  EXPECT_EQ(ping.headers["content-type"], "application/json");
  HttpAnswer head = request("HEAD", "/api/ping");
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");

  // Paths match whole, so one letter more than a known path is already a 404.
  expect_bare(request("GET", "/api/pings"), 404);
  expect_bare(request("GET", "/"), 404);
  HttpAnswer post_ping = request("POST", "/api/ping", {}, std::string("{}"));
  // A known path with the wrong method is 405 and names the allowed ones; an unknown path is 404.
  expect_bare(post_ping, 405);
  EXPECT_EQ(post_ping.headers["allow"], "GET, HEAD");
  // Sent without a token and still answered 405 instead of 401, so the method is judged before the
  // token.
  HttpAnswer put_chains = request("PUT", "/api/chains", {}, std::string("{}"));
  expect_bare(put_chains, 405);
  EXPECT_EQ(put_chains.headers["allow"], "GET, HEAD, POST");
  // Without this header a browser does not let a page from another origin read the answer.
  EXPECT_EQ(put_chains.headers.count("access-control-allow-origin"), 0u);
}

TEST_F(MobileServerTest, OnlyTheCurrentTokenOpensTheChains) {
  // Nothing is paired yet, so there is no token to compare with; a header that carries none must
  // not count as a match for that.
  for (const std::vector<std::string>& h : std::vector<std::vector<std::string>>{
           {}, {"Authorization:"}, {"Authorization: Bearer "}, {"Authorization: Bearer"}})
    expect_bare(request("GET", "/api/chains", h), 401);

  // Pairing twice leaves only the second token valid; the first one appears in the table below as
  // a refused case.
  const std::string earlier = pair();
  const std::string t = pair();
  std::string upper = t;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  struct Case {
    std::string header;
    int status;
  };
  // The scheme may be left out, and blanks around the token are dropped. The scheme and the token
  // are compared with their case, and the token must match whole: one character more or one less
  // is refused, as is a control or non-ASCII byte at its end.
  for (const Case& c : std::vector<Case>{
           {"Bearer " + t, 200},
           {t, 200},
           {"Bearer " + t + "  \t", 200},
           {t + "\t ", 200},
           {"Bearer    " + t, 200},
           {"bearer " + t, 401},
           {"Bearer " + upper, 401},
           {"Bearer " + t + "0", 401},
           {"Bearer " + t.substr(0, 23), 401},
           {"Bearer " + earlier, 401},
           {"Basic " + t, 401},
           {"Bearer " + t + "\x01", 401},
           {"Bearer " + t + "\xc3\xa9", 401},
       }) {
    HttpAnswer a = request("GET", "/api/chains", {"Authorization: " + c.header});
    EXPECT_EQ(a.status, c.status) << c.header;
  }

  // A pairing lasts a year; then its token is refused like any other.
  set_clock_for_tests(now() + std::chrono::hours(24 * 366));
  // 366 days is one day past a 365-day year, so the pairing has run out although its token was
  // never replaced.
  expect_bare(request("GET", "/api/chains", {"Authorization: Bearer " + t}), 401);
  set_clock_for_tests(std::nullopt);

  // A token set by hand needs neither the length nor the form of a generated one.
  app.ok("set_mobile_token", {{"token", "desk-7f3a9c2e8b1d4f6a0c5e"}});
  EXPECT_EQ(request("GET", "/api/chains", {"Authorization: desk-7f3a9c2e8b1d4f6a0c5e"}).status, 200);
  // The clock is back to the present, where t would be in date again, so this refusal comes from
  // the replacement and not from the expiry.
  EXPECT_EQ(request("GET", "/api/chains", {"Authorization: Bearer " + t}).status, 401);
  app.ok("set_mobile_token", {{"token", ""}});
  expect_bare(request("GET", "/api/chains", {"Authorization: Bearer "}), 401);
  expect_bare(post(R"({"chains":[]})", "Bearer "), 401);
}

TEST_F(MobileServerTest, PostedChainsReplaceTheirIdsPlaceOrAreAppendedUntilThePageMirrorsAgain) {
  const std::string auth = "Bearer " + pair();
  app.ok("sync_chains", {{"chainsJson", R"([{"id":"a","v":1},{"id":"b"}])"}});
  Json listed = list(auth);
  EXPECT_EQ(dump_json(listed), R"({"chains":[{"id":"a","v":1},{"id":"b"}],"count":2})");

  // `merged` counts the posted entries and `total` the cache afterwards: a is replaced, the other
  // two are appended, so 2 cached chains become 4.
  HttpAnswer merged = post(R"({"chains":[{"v":2,"id":"a"},{"name":"no id"},{"id":"c"}]})", auth);
  EXPECT_EQ(merged.status, 200);
  EXPECT_EQ(merged.headers["content-type"], "application/json");
  EXPECT_EQ(merged.body, R"({"merged":3,"total":4})");
  // The posted object replaces the cached one whole and takes over its place at the front.
  EXPECT_EQ(dump_json(list(auth)["chains"]), R"([{"id":"a","v":2},{"id":"b"},{"name":"no id"},{"id":"c"}])");

  // Two of one new id are both appended; two of one cached id leave the second in its place; odd ids and
  // values that are no objects are appended.
  EXPECT_EQ(post(R"({"chains":[{"id":"n","k":1},{"id":"n","k":2}]})", auth).body, R"({"merged":2,"total":6})");
  // Both entries count as merged, yet the total stays at 6 because they land on the one cached b.
  EXPECT_EQ(post(R"({"chains":[{"id":"b","k":1},{"id":"b","k":2}]})", auth).body, R"({"merged":2,"total":6})");
  // Four more are appended: 6 + 4 = 10.
  EXPECT_EQ(post(R"({"chains":[{"id":""},{"id":7},7,null]})", auth).body, R"({"merged":4,"total":10})");
  EXPECT_EQ(post(R"({"chains":[]})", auth).body, R"({"merged":0,"total":10})");
  EXPECT_EQ(dump_json(list(auth)["chains"]),
            R"([{"id":"a","v":2},{"id":"b","k":2},{"name":"no id"},{"id":"c"},{"id":"n","k":1},{"id":"n","k":2},)"
            R"({"id":""},{"id":7},7,null])");
  // The page's own command counts the same cache the devices write to.
  EXPECT_EQ(app.ok("get_chain_cache_count"), 10);

  // The page's mirror replaces the whole cache, so everything the devices added is gone: 10
  // entries become 1.
  app.ok("sync_chains", {{"chainsJson", R"([{"id":"a"}])"}});
  EXPECT_EQ(dump_json(list(auth)), R"({"chains":[{"id":"a"}],"count":1})");
}

TEST_F(MobileServerTest, BodyRulesComeBeforeTheTokenAndTheCacheIsUntouched) {
  const std::string auth = "Bearer " + pair();
  app.ok("sync_chains", {{"chainsJson", R"([{"id":"a"}])"}});
  const std::string body = R"({"chains":[{"id":"z"}]})";
  const std::string wrong_type = "Expected request with `Content-Type: application/json`";
  // The same refusals for a good token, a wrong one and none at all show that the type and the
  // length are judged before the token.
  for (const std::string& who : {auth, std::string("Bearer nope"), std::string()}) {
    for (const std::string& type :
         {std::string(), std::string("text/plain"), std::string("application/xml"), std::string("json")}) {
      HttpAnswer a = post(body, who, type);
      EXPECT_EQ(a.status, 415) << type;
      EXPECT_EQ(a.body, wrong_type);
    }
    // Refused on its declared length, before a byte of it is read.
    std::vector<std::string> h = {"Content-Type: application/json", "Content-Length: 2097153"};
    if (!who.empty()) h.push_back("Authorization: " + who);
    // 2097153 is one byte over 2 MiB (2 * 1024 * 1024 = 2097152). No body is passed, so request
    // adds no second Content-Length and the server has only the declared one to go by.
    HttpAnswer big = request("POST", "/api/chains", h);
    EXPECT_EQ(big.status, 413);
    EXPECT_EQ(big.body, "Failed to buffer the request body: length limit exceeded");
  }
  // With the type and the length in order, the token is what decides.
  expect_bare(post(body, ""), 401);
  expect_bare(post(body, "Bearer nope"), 401);

  HttpAnswer bad = post(R"({"chains": [)", auth);
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.body.rfind("Failed to parse the request body as JSON: ", 0), 0u) << bad.body;
  // A complete value followed by a second one is a syntax error too, not a post of the first
  // value.
  EXPECT_EQ(post("{} {}", auth).status, 400);
  EXPECT_EQ(post("", auth).status, 400);
  // These three parse, but are not an object with an array under "chains". They get a 400 without
  // text, unlike the syntax errors above.
  expect_bare(post(R"([{"id":"z"}])", auth), 400);
  expect_bare(post(R"({"chains":{"id":"z"}})", auth), 400);
  expect_bare(post(R"({"items":[]})", auth), 400);

  // Any application type ending in +json will do, with parameters.
  EXPECT_EQ(post(body, auth, "application/vnd.chains+json; charset=utf-8").status, 200);
  EXPECT_EQ(post(body, auth, "Application/JSON;charset=UTF-8").status, 200);
  // The first of the two posts appends z and the second replaces it, so a and z make 2.
  EXPECT_EQ(app.ok("get_chain_cache_count"), 2);
}

TEST_F(MobileServerTest, DevicesCannotGrowTheCacheBeyondItsBound) {
  const std::string auth = "Bearer " + pair();
  std::string many = "{\"chains\":[1";
  // The text already holds one entry, so counting from 1 gives exactly kMaxCachedChains. Bare
  // numbers have no id, so each of them is appended.
  for (size_t i = 1; i < kMaxCachedChains; ++i) many += ",1";
  many += "]}";
  EXPECT_EQ(post(many, auth).body,
            "{\"merged\":" + std::to_string(kMaxCachedChains) + ",\"total\":" + std::to_string(kMaxCachedChains) + "}");
  // One entry past the bound is refused, and the count below shows that the cache did not change.
  HttpAnswer full = post(R"({"chains":[2]})", auth);
  EXPECT_EQ(full.status, 507);
  EXPECT_EQ(full.body, "The chain cache is full");
  EXPECT_EQ(app.ok("get_chain_cache_count"), static_cast<int64_t>(kMaxCachedChains));

  // The page's own mirror is never refused, however large; a device may then only shrink the cache.
  const std::string huge(kMaxCachedChainBytes, 'x');
  app.ok("sync_chains", {{"chainsJson", dump_json(Json::array({Json{{"id", "big"}, {"text", huge}}}))}});
  // Adding even a small chain would grow a cache that is already over its bound.
  EXPECT_EQ(post(R"({"chains":[{"id":"small"}]})", auth).status, 507);
  // Replacing the large chain brings the cache back under the bound, and the same small chain is
  // then accepted.
  EXPECT_EQ(post(R"({"chains":[{"id":"big","text":"shorter"}]})", auth).body, R"({"merged":1,"total":1})");
  EXPECT_EQ(post(R"({"chains":[{"id":"small"}]})", auth).body, R"({"merged":1,"total":2})");
}

TEST_F(MobileServerTest, BrokenLocksAnswer500ForTheCacheAnd401ForTheToken) {
  const std::string auth = "Bearer " + pair();
  // The flag is set by hand to stand for a lock broken by a failure while it was held.
  app.state().mobile_chains->poisoned = true;
  // The token is valid here, so the request gets past the token check and fails at the cache.
  expect_bare(request("GET", "/api/chains", {"Authorization: " + auth}), 500);
  expect_bare(post(R"({"chains":[1]})", auth), 500);
  // Cleared first, so that the 401 below can come only from the token's lock.
  app.state().mobile_chains->poisoned = false;
  app.state().mobile_token->poisoned = true;
  // A token that cannot be read refuses the request; it never lets it through. Ping reads neither
  // lock and still answers.
  expect_bare(request("GET", "/api/chains", {"Authorization: " + auth}), 401);
  EXPECT_EQ(request("GET", "/api/ping").status, 200);
}

TEST(MobileServerStop, AStopRightAfterAStartReturns) {
  // The program stops the server at shutdown, which may come before its thread is listening.
  App app;
  // Whether the stop arrives before the thread listens is a matter of timing, so one round would
  // prove little. A stop that waited for ever would show as a test that hangs.
  for (int i = 0; i < 100; ++i) {
    MobileServer server;
    // Only the port is given; the two time limits keep their defaults.
    ASSERT_TRUE(server.start(app.shared(), MobileServerSettings{0}));
    server.stop();
    EXPECT_EQ(server.port(), 0);
  }
}

TEST_F(MobileServerTest, BadTokensAreNeverAcceptedAndIdleOrSlowClientsHoldNothingUp) {
  // Port, request deadline, idle timeout: 1.5 seconds each, so that the server cuts off the
  // stalled clients well within the 15 seconds waited below.
  start({0, 1500, 1500});
  const std::string good = pair();
  // Ten thousand wrong tokens of the right length, from eight clients at once.
  std::atomic<int> accepted{0}, refused{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 8; ++c)
    clients.emplace_back([&, c] {
      // Client c takes c, c + 8, c + 16 and so on, so the eight together try each number from 0 to
      // 9999 once.
      for (int i = c; i < 10000; i += 8) {
        // 24 hex digits padded with zeros: 255 becomes 22 zeros and "ff".
        std::string wrong = fmt::format("{:024x}", i);
        if (wrong == good) continue;
        HttpAnswer a = request("GET", "/api/chains", {"Authorization: Bearer " + wrong});
        (a.status == 200 ? accepted : refused)++;
      }
    });
  // All clients must be done before the counters are compared.
  for (auto& t : clients) t.join();
  EXPECT_EQ(accepted, 0);
  EXPECT_EQ(refused, 10000);

  // A hundred connections that send nothing, and one that stalls half way through its header.
  std::vector<int> idle;
  for (int i = 0; i < 100; ++i) idle.push_back(connect_to(port));
  int slow = connect_to(port);
  // The blank line that ends a header is never sent, so the request stays incomplete although its
  // token is good.
  send_all(slow, "GET /api/chains HTTP/1.1\r\nAuthorization: Bearer " + good);
  // Both requests are made while the 101 stalled connections are open; a server that handled one
  // connection at a time would keep them waiting.
  EXPECT_EQ(request("GET", "/api/ping").status, 200);
  EXPECT_EQ(list("Bearer " + good)["count"], 0);

  // A request begun and not finished in time is told so with a 408, where the idle connections
  // below are simply closed.
  HttpAnswer timed_out = parse_answer(read_all(slow, 15s));
  EXPECT_EQ(timed_out.status, 408);
  int closed = 0;
  for (int fd : idle) {
    char c;
    pollfd p{fd, POLLIN, 0};
    // recv giving 0 is a close without a single byte before it. An answer of any kind would give 1
    // and not be counted.
    if (::poll(&p, 1, 15000) > 0 && ::recv(fd, &c, 1, 0) == 0) ++closed;
    ::close(fd);
  }
  EXPECT_EQ(closed, 100);
  ::close(slow);
}

// A listening socket on a port of the system's choosing, held for the test.
struct TakenPort {
  // SO_REUSEADDR and SO_REUSEPORT are left off, so nothing here lets a second listener share the
  // port.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int port = 0;
  TakenPort() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // All interfaces, as the mobile server itself binds, so the two are sure to clash. The port
    // left at zero lets the system choose.
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 1);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    // The chosen number is known only after the bind and comes back in network byte order.
    port = ntohs(addr.sin_port);
  }
  ~TakenPort() { ::close(fd); }
};

// Ends with a line break, so that a test can append its own [mobile_server] section.
const std::string kMobileConfig =
    "[app]\ncompany_name = \"Acme\"\n"
    "[database]\nwal_autocheckpoint = 1000\nbackup_after_writes = 100\ndisk_warn_mb = 500\ndisk_critical_mb = 100\n"
    "[workflow]\nstations = [{id = \"a\", label = \"A\", order = 1, category = \"production\"}]\n"
    "transitions = [{from = \"a\", to = []}]\n"
    "[backup]\nhourly_retention = 24\ndaily_retention = 30\nwrite_interval = 100\n";

TEST(MobileServerStart, ATakenPortIsLoggedAndTheProgramRunsOnWithoutTheServer) {
  TakenPort taken;
  TempDir dir;
  write_text(dir.path() / "plixa-erp.toml",
             kMobileConfig + "[mobile_server]\nport = " + std::to_string(taken.port) + "\n");
  // Switched on before the start, because the bind failure is logged during setup_app.
  log::capture_for_tests(true);
  std::shared_ptr<AppState> state = setup_app(dir.path(), StartupOptions{true});
  std::string logged = log::captured();
  log::capture_for_tests(false);
  // 98 is EADDRINUSE on Linux.
  EXPECT_NE(
      logged.find(fmt::format("[MobileServer] Failed to bind :{} — Address already in use (os error 98)", taken.port)),
      std::string::npos)
      << logged;
  EXPECT_NE(logged.find("[APP] Initialization complete"), std::string::npos);
  // No token and no address: a device would reach whatever holds the port.
  Reply pairing = dispatch("generate_pairing_qr", Json::object(), state.get());
  EXPECT_FALSE(pairing.ok);
  // The reason note_failure kept at the start, as mobile_server_unavailable words it.
  EXPECT_EQ(pairing.error, fmt::format("The mobile server is not listening: port {} could not be bound (Address "
                                       "already in use)",
                                       taken.port));
  // The refusal comes before a token is made, so nothing is left that a device could use.
  EXPECT_EQ(state->mobile_token->value, std::nullopt);
  shutdown_app(*state);
}

// Two programs on their own data folders configured with one port: the first serves it, the second logs the
// bind failure and runs on, and every request a paired device makes reaches the first.
TEST(MobileServerStart, ASecondProgramOnTheSamePortRunsOnWithoutTheServer) {
  int port = 0;
  {
    // The probe's destructor frees the port at the end of this block. Port 0 would not do here:
    // each program would get a port of its own and they would never meet.
    TakenPort probe;  // a port free a moment ago
    port = probe.port;
  }
  const std::string config = kMobileConfig + "[mobile_server]\nport = " + std::to_string(port) + "\n";
  TempDir first_dir, second_dir;
  write_text(first_dir.path() / "plixa-erp.toml", config);
  write_text(second_dir.path() / "plixa-erp.toml", config);
  log::capture_for_tests(true);
  std::shared_ptr<AppState> first = setup_app(first_dir.path(), StartupOptions{true});
  std::string first_log = log::captured();
  log::capture_for_tests(false);
  // An ASSERT, since the rest means nothing unless the first program holds the port.
  ASSERT_NE(first_log.find(fmt::format("[MobileServer] Listening on :{}", port)), std::string::npos) << first_log;

  log::capture_for_tests(true);
  std::shared_ptr<AppState> second = setup_app(second_dir.path(), StartupOptions{true});
  std::string second_log = log::captured();
  log::capture_for_tests(false);
  EXPECT_NE(
      second_log.find(fmt::format("[MobileServer] Failed to bind :{} — Address already in use (os error 98)", port)),
      std::string::npos)
      << second_log;
  EXPECT_EQ(second_log.find("[MobileServer] Listening"), std::string::npos) << second_log;
  EXPECT_NE(second_log.find("[APP] Initialization complete"), std::string::npos);
  // The second program still serves its own commands; only pairing is refused.
  ASSERT_TRUE(dispatch("list_customers", Json::object(), second.get()).ok);
  EXPECT_FALSE(dispatch("generate_pairing_qr", Json::object(), second.get()).ok);

  Reply pairing = dispatch("generate_pairing_qr", Json::object(), first.get());
  ASSERT_TRUE(pairing.ok) << pairing.error;
  const std::string token = pairing.value["token"];
  int answered = 0;
  // Repeated because two listeners sharing one port would split the connections between them, and
  // the second program does not know this token. A single request could reach the right one by
  // luck.
  for (int i = 0; i < 20; ++i) {
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    send_all(fd, "GET /api/chains HTTP/1.1\r\nConnection: close\r\nAuthorization: Bearer " + token + "\r\n\r\n");
    if (parse_answer(read_all(fd)).status == 200) ++answered;
    ::close(fd);
  }
  EXPECT_EQ(answered, 20);
  shutdown_app(*second);
  shutdown_app(*first);
}

TEST(MobileServerStart, TheProgramListensOnItsConfiguredPortAndTellsDevicesThatPort) {
  TempDir dir;
  // With 0 in the file the configured number is of no use to a device, so the address must carry
  // the port really listened on.
  write_text(dir.path() / "plixa-erp.toml", kMobileConfig + "[mobile_server]\nport = 0\n");
  log::capture_for_tests(true);
  std::shared_ptr<AppState> state = setup_app(dir.path(), StartupOptions{true});
  std::string logged = log::captured();
  log::capture_for_tests(false);
  Reply pairing = dispatch("generate_pairing_qr", Json::object(), state.get());
  ASSERT_TRUE(pairing.ok);
  std::string url = pairing.value["url"];
  // The port follows the last colon; stoi stops at the first character that is not a digit.
  int port = std::stoi(url.substr(url.rfind(':') + 1));
  EXPECT_NE(port, 0);
  EXPECT_NE(logged.find(fmt::format("[MobileServer] Listening on :{}", port)), std::string::npos) << logged;
  int fd = connect_to(port);
  ASSERT_GE(fd, 0);
  send_all(fd, "GET /api/chains HTTP/1.1\r\nConnection: close\r\nAuthorization: Bearer " +
                   pairing.value["token"].get<std::string>() + "\r\n\r\n");
  // A new data folder starts with an empty cache.
  EXPECT_EQ(parse_answer(read_all(fd)).body, R"({"chains":[],"count":0})");
  ::close(fd);
  shutdown_app(*state);
  EXPECT_LT(connect_to(port), 0);  // stopped with the program

  // The folder is empty, so this is the default.
  EXPECT_EQ(load_mobile_server_settings(TempDir().path()).port, 8780);
  // Over the limit of 65535.
  write_text(dir.path() / "plixa-erp.toml", kMobileConfig + "[mobile_server]\nport = 70000\n");
  EXPECT_THROW(load_mobile_server_settings(dir.path()), Error);
}

}  // namespace

}  // namespace plixa::test
