// Mutation receipts: a repeated request with the same key returns its first result and runs nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>

#include "core/access/audit.h"
#include "core/access/users_fixture.h"
#include "core/platform/mutation_receipts.h"
#include "core/util/error.h"

namespace plixa::test {

namespace {
// An operation that writes one row and answers a record; counts its runs.
struct CountingOp {
  App& app;
  // Also numbers the ids, so the id in a reply tells which run produced it: p1 for the first, p2
  // for the second.
  int runs = 0;
  // The throw comes after the audit row is written, so a failing run leaves a change that has to
  // be undone.
  bool fail = false;
  Json operator()() {
    ++runs;
    record_audit(app.db(), "create", "part", "p" + std::to_string(runs), "{}");
    if (fail) throw Error("Insufficient stock");
    return Json{{"id", "p" + std::to_string(runs)}, {"amount", 12.5}, {"note", nullptr}};
  }
};

// Turns either outcome into text, so a test checks a reply or an error with one string comparison.
// The operation is taken by reference, which keeps its run count across attempts.
std::string attempt(App& app, CountingOp& op, const std::optional<std::string>& key, const std::string& scope,
                    const std::string& payload) {
  try {
    return dump_json(with_request_key(app.db(), RequestKey{key, scope}, payload, [&] { return op(); }));
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

}  // namespace

TEST(Receipts, SameKeyAndDataReturnsTheFirstReplyAndRunsOnce) {
  App app;
  CountingOp op{app};
  std::string payload = receipt_payload(Json::array({"inv-1", 12.5}));
  std::string first = attempt(app, op, "k1", "record_payment", payload);
  EXPECT_EQ(first, R"({"id":"p1","amount":12.5,"note":null})");
  // A second run would have answered p2, so an equal reply can only be the stored one.
  EXPECT_EQ(attempt(app, op, "k1", "record_payment", payload), first);
  EXPECT_EQ(op.runs, 1);
  EXPECT_EQ(count_rows(app, "audit_log"), 1);

  SQLite::Statement st(app.db(), "SELECT request_key, scope, payload, result FROM mutation_receipts");
  ASSERT_TRUE(st.executeStep());
  EXPECT_EQ(st.getColumn(0).getString(), "k1");
  EXPECT_EQ(st.getColumn(1).getString(), "record_payment");
  EXPECT_EQ(st.getColumn(2).getString(), R"(["inv-1",12.5])");
  EXPECT_EQ(st.getColumn(3).getString(), first);
  // The replay returns without a commit, so this also shows that its savepoint was closed on the
  // way out.
  EXPECT_TRUE(autocommit(app));
}

TEST(Receipts, AKeyIsBoundToItsScopeAndPayloadForGood) {
  App app;
  CountingOp op{app};
  attempt(app, op, "k", "record_payment", R"(["inv-1",12.5])");
  struct Case {
    const char* scope;
    const char* payload;
  };
  // Each case changes one thing against the stored receipt: the amount, then a single space in the
  // payload, then the scope.
  const Case cases[] = {{"record_payment", R"(["inv-1",13.0])"},
                        {"record_payment", R"(["inv-1", 12.5])"},  // compared byte for byte
                        {"apply_credit", R"(["inv-1",12.5])"}};
  for (const auto& c : cases)
    EXPECT_EQ(attempt(app, op, "k", c.scope, c.payload), "error: Request key was already used for different data")
        << c.scope << " " << c.payload;
  EXPECT_EQ(op.runs, 1);
  EXPECT_EQ(count_rows(app, "audit_log"), 1);
  EXPECT_TRUE(autocommit(app));
}

TEST(Receipts, KeysAreTakenAsSentAndMustNotBeBlank) {
  App app;
  CountingOp op{app};
  // The last text holds a no-break space, an ideographic space and a line separator, so trimming
  // ASCII blanks alone would not pass.
  for (const std::string& blank :
       {std::string(""), std::string("   "), std::string("\t\n"), std::string("\u00a0\u3000\u2028 ")}) {
    EXPECT_EQ(attempt(app, op, blank, "s", "[]"), "error: Empty request key") << "[" << blank << "]";
  }
  EXPECT_EQ(op.runs, 0);
  // A blank inside or around a real key keeps it a key of its own.
  attempt(app, op, "k", "s", "[]");
  // Trimming serves only the blank test. This key would trim to "k", yet it is stored as sent and
  // gets a run and a receipt of its own.
  attempt(app, op, " k", "s", "[]");
  attempt(app, op, "\u00a0k", "s", "[]");
  EXPECT_EQ(op.runs, 3);
  EXPECT_EQ(count_rows(app, "mutation_receipts"), 3);
}

TEST(Receipts, AFailedOperationLeavesNothingAndFreesItsKey) {
  App app;
  CountingOp op{app};
  op.fail = true;
  EXPECT_EQ(attempt(app, op, "k", "report_production", "[]"), "error: Insufficient stock");
  EXPECT_EQ(count_rows(app, "audit_log"), 0);
  EXPECT_EQ(count_rows(app, "mutation_receipts"), 0);
  EXPECT_TRUE(autocommit(app)) << "the savepoint must be gone after a failure";

  op.fail = false;
  // The id is p2 because the failed run counted too, though its row was rolled back. The key left
  // no receipt behind, so the same request runs again instead of being refused or replayed.
  EXPECT_EQ(attempt(app, op, "k", "report_production", "[]"), R"({"id":"p2","amount":12.5,"note":null})");
  EXPECT_EQ(count_rows(app, "mutation_receipts"), 1);
}

TEST(Receipts, AFailedReceiptInsertTakesTheChangeWithIt) {
  App app;
  CountingOp op{app};
  // The operation itself succeeds here and only the receipt's insert is refused. ABORT undoes just
  // that insert, so the audit row can vanish only through the savepoint's rollback.
  app.db().exec(
      "CREATE TEMP TRIGGER refuse_receipts BEFORE INSERT ON mutation_receipts BEGIN SELECT RAISE(ABORT, 'disk "
      "says no'); END");
  EXPECT_EQ(attempt(app, op, "k", "s", "[]"), "error: disk says no");
  EXPECT_EQ(op.runs, 1);
  EXPECT_EQ(count_rows(app, "audit_log"), 0);
  EXPECT_TRUE(autocommit(app));
}

TEST(Receipts, WithoutAKeyEveryCallRunsAndNothingIsStored) {
  App app;
  CountingOp op{app};
  attempt(app, op, std::nullopt, "s", "[]");
  attempt(app, op, std::nullopt, "s", "[]");
  // Scope and payload are the same in both calls, so without a key equal data alone does not make
  // a repeat.
  EXPECT_EQ(op.runs, 2);
  EXPECT_EQ(count_rows(app, "audit_log"), 2);
  EXPECT_EQ(count_rows(app, "mutation_receipts"), 0);
}

TEST(Receipts, AStoredResultThatCannotBeReadIsAnError) {
  App app;
  CountingOp op{app};
  // The values go in by column position: key, scope, payload, result. The first three match the
  // request below, so the call gets as far as parsing the broken result.
  app.db().exec("INSERT INTO mutation_receipts VALUES ('k', 's', '[]', '{not json')");
  std::string got = attempt(app, op, "k", "s", "[]");
  EXPECT_EQ(got.rfind("error: [json.exception.parse_error", 0), 0u) << got;
  // A damaged receipt must not lead to a second run, since the first one may already have changed
  // the data.
  EXPECT_EQ(op.runs, 0);
}

TEST(Receipts, PayloadIsCompactJsonWithNonFiniteNumbersAsNull) {
  // The whole number 3.0 keeps its decimal, and the object's keys stay in the order given, b
  // before a. Both matter because payloads are compared as text.
  Json args = Json::array({"wo-1", 3.0, std::nan(""), INFINITY, nullptr, Json{{"b", 1}, {"a", 2}}});
  EXPECT_EQ(receipt_payload(args), R"(["wo-1",3.0,null,null,null,{"b":1,"a":2}])");
}

}  // namespace plixa::test
