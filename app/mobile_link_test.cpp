// The mobile link's commands through the dispatcher: the pairing reply, the token set directly, the page's
// mirror of its chains and the count of cached chains, with their errors and broken locks.
#include <gtest/gtest.h>

#include <regex>

#include "app/mobile_link.h"
#include "core/platform/log.h"
#include "core/util/clock.h"
#include "core/util/ids.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

using namespace std::chrono;

struct MobileLink : ::testing::Test {
  App app;
  ~MobileLink() override { set_clock_for_tests(std::nullopt); }

  bool accepts(const std::string& authorization) {
    return check_mobile_bearer(&authorization, *app.state().mobile_token);
  }
};

TEST_F(MobileLink, PairingRepliesAddressTokenAndExpiryAndOnlyTheNewestTokenIsAccepted) {
  log::capture_for_tests(true);
  set_clock_for_tests(sys_days{year{2030} / 3 / 7} + hours(9) + minutes(15) + seconds(2) + milliseconds(250));
  Json first = app.ok("generate_pairing_qr");
  set_clock_for_tests(sys_days{year{2030} / 3 / 7} + hours(9) + minutes(16));
  Json second = app.ok("generate_pairing_qr");
  std::string logged = log::captured();
  log::capture_for_tests(false);

  std::vector<std::string> keys;
  for (auto it = first.begin(); it != first.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"url", "token", "expires_at"}));
  // The address of the interface that routes outwards, or loopback on a machine without a route.
  EXPECT_TRUE(std::regex_match(first["url"].get<std::string>(), std::regex(R"(http://\d+\.\d+\.\d+\.\d+:8780)")))
      << first["url"];
  EXPECT_EQ(first["url"], "http://" + local_network_address() + ":8780");
  EXPECT_EQ(first["expires_at"], "2031-03-07T09:15:02.250+00:00");  // 365 days on; 2030 is no leap year
  EXPECT_EQ(second["expires_at"], "2031-03-07T09:16:00+00:00");

  const std::regex token_form("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{7}");
  for (const Json& reply : {first, second}) {
    std::string token = reply["token"];
    EXPECT_TRUE(std::regex_match(token, token_form)) << token;
    EXPECT_EQ(logged.find(token), std::string::npos) << "a pairing token was logged";
  }
  EXPECT_NE(first["token"], second["token"]);
  EXPECT_FALSE(accepts("Bearer " + first["token"].get<std::string>()));
  EXPECT_TRUE(accepts("Bearer " + second["token"].get<std::string>()));
  // No pairing row: the token is kept nowhere but in memory, as its digest.
  EXPECT_EQ(app.db().execAndGet("SELECT COUNT(*) FROM sessions").getInt(), 0);
  EXPECT_EQ(app.state().mobile_token->value->digest, sha256_hex(second["token"]));
}

TEST_F(MobileLink, APairingTokenExpiresAYearOnAndOneSetDirectlyDoesNot) {
  const TimePoint start = sys_days{year{2030} / 1 / 1};
  set_clock_for_tests(start);
  std::string token = app.ok("generate_pairing_qr")["token"];
  set_clock_for_tests(start + hours(24 * 365) - seconds(1));
  EXPECT_TRUE(accepts(token));
  set_clock_for_tests(start + hours(24 * 365));
  EXPECT_FALSE(accepts(token));

  EXPECT_EQ(app.ok("set_mobile_token", {{"token", "desk-7f3a9c2e8b1d4f6a0c5e"}}), nullptr);
  set_clock_for_tests(start + hours(24 * 365 * 50));
  EXPECT_TRUE(accepts("desk-7f3a9c2e8b1d4f6a0c5e"));
}

// The pairing card asks for a new code every five minutes while it is open: a code a device has already been let
// in with stays valid through later pairings until it expires, while one no device used is replaced; a token
// set by hand replaces them all.
TEST_F(MobileLink, ATokenADeviceUsesOutlivesLaterPairingsUntilItExpires) {
  const TimePoint start = sys_days{year{2030} / 1 / 1};
  set_clock_for_tests(start);
  const std::string used = app.ok("generate_pairing_qr")["token"];
  EXPECT_TRUE(accepts("Bearer " + used));  // the device scans the code and asks
  std::string unused;
  for (int card_refresh = 1; card_refresh <= 3; ++card_refresh) {
    set_clock_for_tests(start + minutes(5 * card_refresh));
    const std::string before = unused;
    unused = app.ok("generate_pairing_qr")["token"];
    if (!before.empty()) EXPECT_FALSE(accepts("Bearer " + before)) << "a code no device used is replaced";
    EXPECT_TRUE(accepts("Bearer " + used)) << card_refresh;
  }
  EXPECT_TRUE(accepts("Bearer " + unused));
  set_clock_for_tests(start + hours(24 * 365));
  EXPECT_FALSE(accepts("Bearer " + used));  // a year on, as any pairing
  EXPECT_TRUE(accepts("Bearer " + unused));

  app.ok("set_mobile_token", {{"token", "desk-7f3a9c2e8b1d4f6a0c5e"}});
  EXPECT_FALSE(accepts("Bearer " + unused));
  EXPECT_TRUE(accepts("Bearer desk-7f3a9c2e8b1d4f6a0c5e"));
}

TEST_F(MobileLink, SetTokenIsAcceptedExactlyAndTheEmptyTokenRefusesEveryone) {
  log::capture_for_tests(true);
  app.ok("set_mobile_token", {{"token", "desk-7f3a9c2e8b1d4f6a0c5e"}});
  EXPECT_NE(log::captured().find("[Chain] mobile token updated"), std::string::npos);
  EXPECT_EQ(log::captured().find("desk-7f3a9c2e8b1d4f6a0c5e"), std::string::npos);
  log::capture_for_tests(false);
  EXPECT_TRUE(accepts("desk-7f3a9c2e8b1d4f6a0c5e"));
  EXPECT_FALSE(accepts("desk-"));
  EXPECT_FALSE(accepts("desk-7f3a9c2e8b1d4f6a0c5e7"));
  EXPECT_FALSE(accepts("DESK-7"));

  app.ok("set_mobile_token", {{"token", ""}});
  for (const std::string& header : {"", "Bearer ", "Bearer", " "}) EXPECT_FALSE(accepts(header)) << header;
  EXPECT_FALSE(check_mobile_bearer(nullptr, *app.state().mobile_token));

  EXPECT_EQ(app.err("set_mobile_token"),
            "invalid args `token` for command `set_mobile_token`: command set_mobile_token missing required key token");
  EXPECT_EQ(app.err("set_mobile_token", {{"token", 7}}),
            "invalid args `token` for command `set_mobile_token`: invalid type: integer `7`, expected a string");
}

// A token set by hand is held to the strength of the generated ones; a refused one leaves the stored token.
TEST_F(MobileLink, AWeakTokenIsRefusedAndTheStoredOneStays) {
  const std::string strong = "desk-7f3a9c2e8b1d4f6a0c5e";
  app.ok("set_mobile_token", {{"token", strong}});
  const std::string too_short =
      "Token must be at least 24 characters long with at least 6 different characters, as strong as a pairing token";
  for (const std::string& weak :
       {std::string("x"), std::string("desk-7"), std::string(23, 'k') + "7", std::string(40, 'a'),
        std::string("abababababababababababab"), std::string("abcdeabcdeabcdeabcdeabcde")})
    EXPECT_EQ(app.err("set_mobile_token", {{"token", weak}}), too_short) << weak;
  EXPECT_EQ(app.err("set_mobile_token", {{"token", "desk 7f3a9c2e8b1d4f6a0c5e"}}),
            "Token must hold only visible ASCII characters");
  EXPECT_TRUE(accepts(strong));
  EXPECT_FALSE(accepts("x"));
  // Every generated token meets the rule, so it can be set back by hand.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(weak_token_reason(new_pairing_token()), std::nullopt);
  app.ok("set_mobile_token", {{"token", "abcdef012345abcdef012345"}});
  EXPECT_TRUE(accepts("abcdef012345abcdef012345"));
}

TEST_F(MobileLink, TheMirrorReplacesTheCacheWithAnyJsonArray) {
  EXPECT_EQ(app.ok("get_chain_cache_count"), 0);
  EXPECT_EQ(app.ok("sync_chains", {{"chainsJson", R"([{"id":"a"},{"id":"b"}])"}}), nullptr);
  EXPECT_EQ(app.ok("get_chain_cache_count"), 2);
  app.ok("sync_chains", {{"chainsJson", " \t[1, \"text\", null]\r\n"}});
  EXPECT_EQ(app.ok("get_chain_cache_count"), 3);
  app.ok("sync_chains", {{"chainsJson", "[]"}});
  EXPECT_EQ(app.ok("get_chain_cache_count"), 0);

  // Kept parsed, with each object's members by name, however the page ordered them.
  app.ok("sync_chains", {{"chainsJson", R"([{"z":1,"id":"c","steps":[{"b":2,"a":1}]}])"}});
  EXPECT_EQ(dump_json(app.state().mobile_chains->value.chains.at(0)), R"({"id":"c","steps":[{"a":1,"b":2}],"z":1})");
}

TEST_F(MobileLink, ATextThatIsNotOneJsonArrayIsRefusedAndTheCacheKept) {
  app.ok("sync_chains", {{"chainsJson", R"([{"id":"a"}])"}});
  struct Case {
    const char* text;
    const char* message;  // the start of the reader's message after the prefix
  };
  for (const Case& c : std::vector<Case>{
           {R"({"id":"a"})", "invalid type: map, expected a sequence at line 1 column 1"},
           {"\n  \"chains\"", "invalid type: string \"chains\", expected a sequence at line 2 column 3"},
           {"[] x", "[json.exception.parse_error.101] parse error at line 1, column 4"},
           {"", "[json.exception.parse_error.101] parse error at line 1, column 1"},
           {"[1,", "[json.exception.parse_error.101] parse error at line 1, column 4"},
       }) {
    std::string err = app.err("sync_chains", {{"chainsJson", c.text}});
    EXPECT_EQ(err.rfind(std::string("Invalid chains JSON: ") + c.message, 0), 0u) << c.text << " -> " << err;
    EXPECT_EQ(app.ok("get_chain_cache_count"), 1) << c.text;
  }
  EXPECT_EQ(app.err("sync_chains", {{"chainsJson", Json::array()}}),
            "invalid args `chainsJson` for command `sync_chains`: invalid type: sequence, expected a string");
}

TEST_F(MobileLink, BrokenLocksAreNamedAndChangeNothing) {
  app.ok("set_mobile_token", {{"token", "desk-7f3a9c2e8b1d4f6a0c5e"}});
  app.ok("sync_chains", {{"chainsJson", "[1]"}});
  app.state().mobile_token->poisoned = true;
  app.state().mobile_chains->poisoned = true;

  EXPECT_EQ(app.err("set_mobile_token", {{"token", "other-9b8c7d6e5f4a3b2c1d0e"}}), "Token lock poisoned");
  // The pairing still replies a token, but a device using it is refused: the stored one stays.
  std::string token = app.ok("generate_pairing_qr")["token"];
  EXPECT_EQ(token.size(), 24u);
  EXPECT_EQ(app.state().mobile_token->value->digest, sha256_hex("desk-7f3a9c2e8b1d4f6a0c5e"));
  EXPECT_FALSE(accepts(token));
  EXPECT_FALSE(accepts("desk-7f3a9c2e8b1d4f6a0c5e"));  // a broken token lock refuses every token

  EXPECT_EQ(app.err("sync_chains", {{"chainsJson", "[]"}}), "Cache lock poisoned");
  EXPECT_EQ(app.err("get_chain_cache_count"), "Cache lock poisoned");
  EXPECT_EQ(app.state().mobile_chains->value.chains.size(), 1u);
}

}  // namespace

}  // namespace plixa::test
