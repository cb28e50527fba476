// Manual journal entries through the command: checks of typed-in amounts, and exactly once per request key.
#include <gtest/gtest.h>

#include "core/ledger/ledger_fixture.h"

namespace plixa::test {

namespace {
// The valid request that several tests vary: 250 debited to 1010 and credited to 3100. Without a
// key the argument is left out altogether, which is not the same as sending null.
Json owner_investment(const std::optional<std::string>& key, const std::string& description = "Owner investment") {
  Json args{{"entryDate", "2026-03-05"},
            {"description", description},
            {"lines", {je_line("acc-1010", 250, 0), je_line("acc-3100", 0, 250.0)}}};
  if (key) args["requestKey"] = *key;
  return args;
}

long long entries(App& app) { return ledger_rows(app, "journal_entries"); }
long long receipts(App& app) { return ledger_rows(app, "mutation_receipts"); }
}  // namespace

TEST(LedgerManualJe, ARepeatedRequestReturnsTheFirstIdAndPostsOnce) {
  App app;
  Json id = app.ok("create_manual_je", owner_investment("key-1"));
  ASSERT_TRUE(id.is_string());
  EXPECT_EQ(app.ok("create_manual_je", owner_investment("key-1")), id);
  EXPECT_EQ(entries(app), 1);
  // Numbers start at 1001, so 1002 means that one was taken and the repeat did not use up another.
  EXPECT_EQ(je_counter(app), 1002);

  SQLite::Statement st(app.db(), "SELECT request_key, scope, payload, result FROM mutation_receipts");
  ASSERT_TRUE(st.executeStep());
  EXPECT_EQ(st.getColumn(0).getString(), "key-1");
  EXPECT_EQ(st.getColumn(1).getString(), "create_manual_je");
  // The stored payload writes amounts as floats and a missing memo as null. A later request with
  // this key has to produce the same text to count as a repeat.
  EXPECT_EQ(st.getColumn(2).getString(),
            R"({"entry_date":"2026-03-05","description":"Owner investment","lines":[)"
            R"({"account_id":"acc-1010","debit":250.0,"credit":0.0,"description":null},)"
            R"({"account_id":"acc-3100","debit":0.0,"credit":250.0,"description":null}]})");
  // The result is stored as JSON, hence the quotes around the id.
  EXPECT_EQ(st.getColumn(3).getString(), "\"" + id.get<std::string>() + "\"");

  Json detail = app.ok("get_journal_entry_detail", {{"id", id}});
  EXPECT_EQ(detail["source_type"], "manual");
  EXPECT_EQ(detail["source_id"], nullptr);
  EXPECT_EQ(detail["entry_number"], "JE-1001");

  // The receipt is read before anything else, so a month locked since does not stop the replay.
  app.ok("set_period_lock", {{"year", 2026}, {"month", 3}, {"lock", true}});
  // The old key is still answered with its id, while a new key has to post and so runs into the
  // lock.
  EXPECT_EQ(app.ok("create_manual_je", owner_investment("key-1")), id);
  EXPECT_EQ(app.err("create_manual_je", owner_investment("key-2")), "Accounting period 2026-03 is locked");
}

TEST(LedgerManualJe, AKeyBelongsToOneRequest) {
  App app;
  app.ok("create_manual_je", owner_investment("key-1"));
  // Only the description differs, which is enough to make it another request.
  EXPECT_EQ(app.err("create_manual_je", owner_investment("key-1", "Other text")),
            "Request key was already used for different data");
  // Plants a receipt under another command's scope, so key-9 is already taken when this command
  // tries it.
  app.db().exec(
      "INSERT INTO mutation_receipts(request_key, scope, payload, result) VALUES ('key-9', 'record_payment', '{}', "
      "'null')");
  EXPECT_EQ(app.err("create_manual_je", owner_investment("key-9")), "Request key was already used for different data");
  EXPECT_EQ(app.err("create_manual_je", owner_investment("   ")), "Empty request key");
  EXPECT_EQ(entries(app), 1);

  // Blanks alone count as empty, but a key with other characters is stored exactly as sent,
  // leading spaces included.
  app.ok("create_manual_je", owner_investment("  padded"));
  SQLite::Statement st(app.db(), "SELECT COUNT(*) FROM mutation_receipts WHERE request_key = '  padded'");
  st.executeStep();
  EXPECT_EQ(st.getColumn(0).getInt(), 1);
}

TEST(LedgerManualJe, WithoutAKeyEveryRequestPosts) {
  App app;
  Json a = app.ok("create_manual_je", owner_investment(std::nullopt));
  Json args = owner_investment(std::nullopt);
  // An explicit null must behave like the missing argument above: both requests post and neither
  // leaves a receipt.
  args["requestKey"] = nullptr;
  Json b = app.ok("create_manual_je", args);
  EXPECT_NE(a, b);
  EXPECT_EQ(entries(app), 2);
  EXPECT_EQ(receipts(app), 0);
}

TEST(LedgerManualJe, RefusedRequestsLeaveNothingAndTheKeyStaysFree) {
  App app;
  // Needed by the last case below: the account exists, so it passes the lookup, and the refusal
  // comes from the engine.
  app.ok("update_account", {{"id", "acc-6100"}, {"isActive", false}});
  struct Case {
    const char* what;
    std::string date;
    Json lines;
    std::string message;
  } cases[] = {
      {"time part",
       "2026-03-05T10:00",
       {je_line("acc-1010", 5, 0), je_line("acc-4100", 0, 5)},
       "Entry date must be a valid YYYY-MM-DD date"},
      {"not a day",
       "2026-02-29",
       {je_line("acc-1010", 5, 0), je_line("acc-4100", 0, 5)},
       "Entry date must be a valid YYYY-MM-DD date"},
      {"fraction of a cent",
       "2026-03-05",
       {je_line("acc-1010", 10.005, 0), je_line("acc-4100", 0, 10.005)},
       "Journal amounts must use whole cents"},
      {"one line", "2026-03-05", Json::array({je_line("acc-1010", 5, 0)}), "A journal entry requires at least 2 lines"},
      {"unbalanced",
       "2026-03-05",
       {je_line("acc-1010", 5, 0), je_line("acc-4100", 0, 4.99)},
       "Journal entry does not balance: debits 5.00 \u2260 credits 4.99"},
      {"unknown account",
       "2026-03-05",
       {je_line("acc-1010", 5, 0), je_line("no-such", 0, 5)},
       "Line 2: account 'no-such' not found"},
      {"inactive account",
       "2026-03-05",
       {je_line("acc-1010", 5, 0), je_line("acc-6100", 0, 5)},
       "Journal account is missing or inactive"},
  };
  // The cases share the key "k" with differing payloads. Had a refusal left a receipt behind, the
  // next case would report a reused key instead of its own message.
  for (const auto& c : cases)
    EXPECT_EQ(app.err("create_manual_je",
                      {{"entryDate", c.date}, {"description", "d"}, {"lines", c.lines}, {"requestKey", "k"}}),
              c.message)
        << c.what;
  EXPECT_EQ(entries(app), 0);
  EXPECT_EQ(receipts(app), 0);
  // The counter is still at its start, so refused requests use up no entry numbers.
  EXPECT_EQ(je_counter(app), 1001);

  // Whole cents as fractions or integers pass; the same key now serves the corrected request.
  Json ok = app.ok("create_manual_je",
                   {{"entryDate", "2026-03-05"},
                    {"description", "d"},
                    {"lines", {je_line("acc-1010", 10.50, 0), je_line("acc-4100", 0, 10), je_line("acc-4200", 0, 0.5)}},
                    {"requestKey", "k"}});
  // The debit of 10.50 is matched by two credits, 10 + 0.5, and the key that failed in the cases
  // above is accepted here.
  EXPECT_TRUE(ok.is_string());
  EXPECT_EQ(receipts(app), 1);
}

TEST(LedgerManualJe, LinesMayComeAsFourElementArrays) {
  App app;
  // As an array, a line is read by position: account, debit, credit, memo.
  Json id = app.ok(
      "create_manual_je",
      {{"entryDate", "2026-03-05"},
       {"description", "d"},
       {"lines", Json::array({Json::array({"acc-1010", 5, 0, nullptr}), Json::array({"acc-4100", 0, 5, "memo"})})}});
  Json lines = app.ok("get_journal_entry_detail", {{"id", id}})["lines"];
  EXPECT_EQ(lines[0]["description"], nullptr);
  EXPECT_EQ(lines[1]["description"], "memo");

  // The array form needs all four elements, even when the memo is null. The object form may omit
  // the description, as je_line does, but not an amount.
  struct Case {
    Json lines;
    std::string reason;
  } cases[] = {
      {Json::array({Json::array({"acc-1010", 5, 0})}), "invalid length 3, expected struct JeLineInput with 4 elements"},
      {Json::array({Json::array({"acc-1010", "5", 0, nullptr})}), "invalid type: string \"5\", expected f64"},
      {Json::array({Json{{"account_id", "acc-1010"}, {"debit", 5}}}), "missing field `credit`"},
      {Json::array({"acc-1010"}), "invalid type: string \"acc-1010\", expected struct JeLineInput"},
      {Json("x"), "invalid type: string \"x\", expected a sequence"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(app.err("create_manual_je", {{"entryDate", "2026-03-05"}, {"description", "d"}, {"lines", c.lines}}),
              "invalid args `lines` for command `create_manual_je`: " + c.reason);
  // Only the valid request at the top of the test has posted.
  EXPECT_EQ(entries(app), 1);
}

TEST(LedgerManualJe, AmountsWhoseCentsADoubleCannotHoldAreRefused) {
  App app;
  // Returns the whole reply, so that callers can look at either the error or the success flag.
  // Near 1e14 neighbouring doubles are 1/64, about 0.0156, apart, so amounts ending in .01 and .02
  // both land on .015625 and a balance check could not tell them apart.
  auto post = [&](double debit, double credit) {
    return app.call("create_manual_je", {{"entryDate", "2026-03-05"},
                                         {"description", "Large"},
                                         {"lines", {je_line("acc-1010", debit, 0), je_line("acc-3100", 0, credit)}}});
  };
  // One cent apart, yet equal once stored: the entry would pass as balanced.
  EXPECT_EQ(post(100000000000000.01, 100000000000000.02).error, "Amount out of range");
  EXPECT_EQ(post(1e13, 1e13).error, "Amount out of range");
  EXPECT_EQ(post(1e300, 1e300).error, "Amount out of range");
  EXPECT_EQ(entries(app), 0);
  // One cent below the refused 1e13 still passes, which pins the limit between the two. Doubles of
  // this size are about 0.002 apart, fine enough to keep cents distinct.
  EXPECT_TRUE(post(9999999999999.99, 9999999999999.99).ok);
}

TEST(LedgerManualJe, AReadOnlySessionCannotPost) {
  App app;
  Users users(app);
  Json args = owner_investment("key-1");
  // The request itself is valid, so the session's role is the only ground for refusing it.
  args["sessionId"] = users.session_for("readonly");
  EXPECT_EQ(app.err("create_manual_je", args), "Insufficient permissions: user required, you have readonly");
  EXPECT_EQ(entries(app), 0);
}

}  // namespace plixa::test
