// Bill payments and their reversal through the dispatcher: amounts in cents against the balance, the cash entry
// posted at once, the request-key receipt, the payment history, and reversals of posted and of legacy payments,
// each refusal leaving everything as it was.
#include <gtest/gtest.h>

#include "core/payables/payables_fixture.h"

namespace plixa::test {
namespace {

struct BillPayments : ::testing::Test {
  PayablesWorld w;
  // Must stay below `w`: members are initialised in the order of declaration, and this reference
  // binds to an object inside it.
  App& app = w.app;

  // Builds the raw input for calls that expect a refusal or add a field; plain successful payments
  // go through w.pay.
  Json input(const std::string& bill, const Json& amount, const std::string& date = "2030-01-15") {
    return Json{{"bill_id", bill}, {"amount", amount}, {"payment_date", date}};
  }
  // Everything a refused payment or reversal must leave as it was.
  std::string state() {
    // Rows are read by rowid so that two snapshots compare as text. The receipt count shows
    // whether a refused call used up its request key.
    return w.rows("SELECT status, balance_due, updated_at FROM vendor_bills ORDER BY rowid") +
           w.rows("SELECT amount, reversed_at, reversal_reason FROM vendor_bill_payments ORDER BY rowid") +
           w.rows("SELECT COUNT(*) FROM journal_entries") + w.rows("SELECT COUNT(*) FROM mutation_receipts");
  }
};

// 100.004 rounds to 100.00 and settles its bill. On the bill of 1, 0.005 is stored as 0.01 and
// leaves 0.99, then 0.994 rounds to 0.99 and leaves nothing. On the bill of 0.3, the plain
// difference after 0.1 falls just short of 0.2, so the expected reply needs the balance rounded.
TEST_F(BillPayments, PaymentsInCentsLowerTheBalanceUntilTheBillIsPaid) {
  struct Case {
    double bill;
    std::vector<double> payments;
    std::vector<double> replies;
    const char* after;   // status|amount|balance_due of the bill
    const char* stored;  // the payments' amounts
  } cases[] = {
      {100, {40, 40}, {60, 20}, "open|100.0|20.0|\n", "40.0|\n40.0|\n"},
      {100, {100}, {0}, "paid|100.0|0.0|\n", "100.0|\n"},
      {100, {100.004}, {0}, "paid|100.0|0.0|\n", "100.0|\n"},
      {1, {0.005, 0.994}, {0.99, 0}, "paid|1.0|0.0|\n", "0.01|\n0.99|\n"},
      {0.3, {0.1, 0.2}, {0.2, 0}, "paid|0.3|0.0|\n", "0.1|\n0.2|\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bill);
    const std::string id = w.bill(c.bill);
    for (size_t i = 0; i < c.payments.size(); ++i) EXPECT_EQ(w.pay(id, c.payments[i]), Json(c.replies[i]));
    EXPECT_EQ(w.bill_row(id), c.after);
    // Read by rowid, the order of payment; the ids are random and would shuffle the amounts.
    EXPECT_EQ(w.rows("SELECT amount FROM vendor_bill_payments WHERE bill_id = '" + id + "' ORDER BY rowid"), c.stored);
  }
}

TEST_F(BillPayments, EachPaymentPostsItsCashEntryAtOnce) {
  const std::string id = w.bill(100);
  Json noted = input(id, 40);
  noted["note"] = "cheque 118";
  EXPECT_EQ(app.ok("record_bill_payment", {{"input", noted}}), Json(60.0));
  // The later date fixes which payment is which: payment_id counts along the history, where
  // payments of the same date are ordered by random id. The amount is posted as 12.35, the rounded
  // value, on both lines.
  w.pay(id, 12.345, "2030-01-20");
  const std::string first = w.payment_id(id, 0), second = w.payment_id(id, 1);
  EXPECT_EQ(w.entries("bill_payment"),
            "2030-01-15|Vendor payment|" + first + "|\n 2100|40.00|0.00|cheque 118|\n 1010|0.00|40.00|cheque 118|\n" +
                "2030-01-20|Vendor payment|" + second + "|\n 2100|12.35|0.00|<null>|\n 1010|0.00|12.35|<null>|\n");
  // The back-posting does not post them again.
  EXPECT_EQ(app.ok("sync_gl")["bill_payments_posted"], 0);
}

// The first case has a zero amount and an impossible date, and the amount's message wins, which
// pins the order of the checks. 100.01 against a balance of 100 shows that the tolerance does not
// let a whole cent through.
TEST_F(BillPayments, RefusalsComeInOrderAndLeaveNothing) {
  const std::string open = w.bill(100);
  const std::string paid = w.bill(10);
  w.pay(paid, 10);
  const std::string voided = w.bill(10);
  app.ok("void_vendor_bill", {{"id", voided}});
  struct Case {
    Json input;
    const char* message;
  } cases[] = {
      {input(open, 0, "2024-02-30"), "Payment amount must be positive"},
      {input(open, -5), "Payment amount must be positive"},
      {input(open, 10, "2024-02-30"), "Payment date must be a valid YYYY-MM-DD date"},
      {input(open, 10, "15/01/2030"), "Payment date must be a valid YYYY-MM-DD date"},
      {input(open, 0.004), "Payment must be at least one cent"},
      {input("no-such-bill", 10), "Vendor bill not found"},
      {input(paid, 1), "Vendor bill not found"},
      {input(voided, 1), "Vendor bill not found"},
      {input(open, 100.01), "Payment exceeds the bill balance; vendor prepayments require a separate accounting entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.dump());
    const std::string before = state();
    // The cases share one key with different inputs. Had a refusal kept its receipt, the next case
    // would be told that the key was already used.
    EXPECT_EQ(app.err("record_bill_payment", {{"input", c.input}, {"requestKey", "k-1"}}), c.message);
    EXPECT_EQ(state(), before);
  }
}

// Both failures strike after the payment row is inserted and the bill updated, so an unchanged
// state shows that the savepoint undid real writes. The locked month is January 2030 because the
// default payment date falls in it.
TEST_F(BillPayments, APostingRefusalRollsThePaymentBack) {
  const std::string id = w.bill(100);
  struct Case {
    const char* setup;
    const char* undo;
    const char* message;
  } cases[] = {
      {"UPDATE accounts SET is_active = 0 WHERE account_number = '1010'",
       "UPDATE accounts SET is_active = 1 WHERE account_number = '1010'",
       "System account 1010 not found — chart of accounts may need setup"},
      {"INSERT INTO fiscal_periods (id, year, month, is_locked) VALUES ('fp', 2030, 1, 1)",
       "DELETE FROM fiscal_periods", "Accounting period 2030-01 is locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    w.sql(c.setup);
    // Taken after the setup, so the comparison covers the refused call alone.
    const std::string before = state();
    EXPECT_EQ(app.err("record_bill_payment", {{"input", input(id, 40)}, {"requestKey", "k-2"}}), c.message);
    EXPECT_EQ(state(), before);
    w.sql(c.undo);
  }
  // The failed key is free for the retry.
  EXPECT_EQ(w.pay(id, 40, "2030-01-15", {{"requestKey", "k-2"}}), Json(60.0));
}

TEST_F(BillPayments, ARequestKeyRecordsThePaymentOnce) {
  const std::string id = w.bill(100);
  const Json keyed{{"requestKey", "key-a"}};
  EXPECT_EQ(w.pay(id, 40, "2030-01-15", keyed), Json(60.0));
  // Paid without a key, this lowers the balance to 35, so the replay's 60 below can come from the
  // receipt but not from the bill.
  EXPECT_EQ(w.pay(id, 25), Json(35.0));
  // The replay answers what the first call answered, whatever the balance is now.
  EXPECT_EQ(w.pay(id, 40, "2030-01-15", keyed), Json(60.0));
  EXPECT_EQ(w.rows("SELECT amount FROM vendor_bill_payments ORDER BY rowid"), "40.0|\n25.0|\n");
  // One receipt for two payments: the one without a key writes none. The payload spells out the
  // missing note as null.
  EXPECT_EQ(w.rows("SELECT request_key, scope, payload, result FROM mutation_receipts"),
            "key-a|record_bill_payment|{\"bill_id\":\"" + id +
                "\",\"amount\":40.0,\"payment_date\":\"2030-01-15\",\"note\":null}|60.0|\n");

  const std::string before = state();
  EXPECT_EQ(app.err("record_bill_payment", {{"input", input(id, 41)}, {"requestKey", "key-a"}}),
            "Request key was already used for different data");
  Json noted = input(id, 40);
  noted["note"] = "cheque";
  // The amount matches the first call here; the added note alone makes it different data.
  EXPECT_EQ(app.err("record_bill_payment", {{"input", noted}, {"requestKey", "key-a"}}),
            "Request key was already used for different data");
  // A key of nothing but white space counts as empty.
  EXPECT_EQ(app.err("record_bill_payment", {{"input", input(id, 1)}, {"requestKey", " \t "}}), "Empty request key");
  // A key belongs to one command: a reversal cannot use one that a payment has taken.
  EXPECT_EQ(app.err("reverse_bill_payment", {{"id", w.payment_id(id)}, {"reason", "x"}, {"requestKey", "key-a"}}),
            "Request key was already used for different data");
  EXPECT_EQ(state(), before);
}

TEST_F(BillPayments, TheHistoryListsEveryPaymentByDateThenId) {
  const std::string id = w.bill(100);
  // Inserted directly to fix the ids and to include a reversed row. The rows go in as b, c, a and
  // come out as c, a, b: p-c has the earliest date, and p-a precedes p-b by id on their shared
  // date.
  w.sql(
      "INSERT INTO vendor_bill_payments (id, bill_id, amount, payment_date, reversed_at, reversal_reason) VALUES "
      "('p-b', '" +
      id +
      "', 5, '2030-01-10', NULL, NULL), "
      "('p-c', '" +
      id +
      "', 6, '2030-01-09', '2030-01-11 08:00:00', 'duplicate'), "
      "('p-a', '" +
      id + "', 7, '2030-01-10', NULL, NULL)");
  const Json history = app.ok("get_bill_payment_history", {{"billId", id}});
  EXPECT_EQ(history.dump(),
            "[{\"id\":\"p-c\",\"amount\":6.0,\"payment_date\":\"2030-01-09\",\"reversed_at\":\"2030-01-11 08:00:00\","
            "\"reversal_reason\":\"duplicate\"},"
            "{\"id\":\"p-a\",\"amount\":7.0,\"payment_date\":\"2030-01-10\",\"reversed_at\":null,"
            "\"reversal_reason\":null},"
            "{\"id\":\"p-b\",\"amount\":5.0,\"payment_date\":\"2030-01-10\",\"reversed_at\":null,"
            "\"reversal_reason\":null}]");
  // An unknown bill gives an empty list and not an error.
  EXPECT_EQ(app.ok("get_bill_payment_history", {{"billId", "no-such-bill"}}), Json::array());
}

TEST_F(BillPayments, AReversalReopensTheBillAndMirrorsTheEntryToday) {
  const std::string first_bill = w.bill(100);
  w.pay(first_bill, 100, "2030-01-15");
  const std::string pid = w.payment_id(first_bill);
  // The spaces around the reason are deliberate: the checks below expect them unchanged in the
  // entry, the receipt and the history.
  EXPECT_EQ(app.ok("reverse_bill_payment", {{"id", pid}, {"reason", "  bank returned it "}, {"requestKey", "r-1"}}),
            Json(nullptr));
  EXPECT_EQ(w.bill_row(first_bill), "open|100.0|100.0|\n");
  // The mirror swaps the sides of the payment's entry: 2100 is credited and 1010 debited, under
  // today's date and not the payment's.
  EXPECT_EQ(w.entries("bill_payment_reversal"), today_local() + "|  bank returned it |" + pid +
                                                    "|\n 2100|0.00|100.00|  bank returned it |\n"
                                                    " 1010|100.00|0.00|  bank returned it |\n");
  EXPECT_EQ(w.rows("SELECT payload, result FROM mutation_receipts WHERE scope = 'reverse_bill_payment'"),
            "[\"" + pid + "\",\"  bank returned it \"]|null|\n");
  const Json reversed = app.ok("get_bill_payment_history", {{"billId", first_bill}})[0];
  EXPECT_EQ(reversed["reversal_reason"], "  bank returned it ");
  EXPECT_FALSE(reversed["reversed_at"].is_null());

  // Again, with another key or none: nothing more happens and the first reason stays.
  const std::string before = state();
  // A fresh key has no receipt to replay, so this call reaches the reversal itself and its check
  // for an earlier one.
  app.ok("reverse_bill_payment", {{"id", pid}, {"reason", "again"}, {"requestKey", "r-2"}});
  app.ok("reverse_bill_payment", {{"id", pid}, {"reason", "again"}});
  // The two journal entries are the payment's and its one mirror; a repeated reversal that posted
  // again would make three.
  EXPECT_EQ(w.rows("SELECT status, balance_due FROM vendor_bills") +
                w.rows("SELECT reversal_reason FROM vendor_bill_payments") +
                w.rows("SELECT COUNT(*) FROM journal_entries"),
            "open|100.0|\n  bank returned it |\n2|\n");

  // One of two payments: the balance comes back by its amount and the bill stays open.
  const std::string second_bill = w.bill(100);
  w.pay(second_bill, 40);
  w.pay(second_bill, 40);
  // The two payments share a date, so either may be second in the history, but with equal amounts
  // the result is the same: 20 left plus 40 is 60.
  app.ok("reverse_bill_payment", {{"id", w.payment_id(second_bill, 1)}, {"reason", "typo"}});
  EXPECT_EQ(w.bill_row(second_bill), "open|100.0|60.0|\n");
}

TEST_F(BillPayments, AReopenedBalanceIsRoundedAsEveryStoredAmount) {
  // Older data left a balance a hair below a half cent; the reopened balance goes through the money rounding,
  // which reads it as the half cent it stands for (SQL's ROUND would cut it to 100.00).
  const std::string id = w.bill(100);
  w.pay(id, 40);
  // Set by SQL because a payment stores its balance in whole cents. Giving back the 40 makes
  // 100.00499999999, which must be stored as 100.01.
  w.sql("UPDATE vendor_bills SET balance_due = 60.00499999999 WHERE id = '" + id + "'");
  app.ok("reverse_bill_payment", {{"id", w.payment_id(id)}, {"reason", "bank returned it"}});
  EXPECT_EQ(w.bill_row(id), "open|100.0|100.01|\n");
}

TEST_F(BillPayments, ReversalRefusalsLeaveNothing) {
  const std::string id = w.bill(100);
  w.pay(id, 30, "2030-01-15");
  const std::string pid = w.payment_id(id);
  // A void bill that still carries a payment, as older data may hold.
  const std::string voided = w.bill(10);
  // This payment also has no journal entry, so the void message in its case shows that the bill's
  // status is checked before the ledger.
  w.sql("UPDATE vendor_bills SET status = 'void', balance_due = 0 WHERE id = '" + voided +
        "'; "
        "INSERT INTO vendor_bill_payments (id, bill_id, amount, payment_date) VALUES ('p-void', '" +
        voided + "', 10, '2030-01-05')");
  struct Case {
    std::string id;
    const char* reason;
    const char* message;
  } cases[] = {
      {pid, " \t", "A reversal reason is required"},
      {"no-such-payment", "x", "Query returned no rows"},
      {"p-void", "x", "Cannot reverse a payment on a void bill"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string before = state();
    // The key is shared here too, so a receipt left by one refusal would change the message of the
    // next case.
    EXPECT_EQ(app.err("reverse_bill_payment", {{"id", c.id}, {"reason", c.reason}, {"requestKey", "r"}}), c.message);
    EXPECT_EQ(state(), before);
  }
}

TEST_F(BillPayments, OnlyTheCurrentMonthsLockStopsAReversal) {
  const std::string id = w.bill(100);
  w.pay(id, 30, "2030-01-15");
  w.pay(id, 20, "2030-01-16");
  // Locks the month the mirror would be dated in; the payments themselves are dated January 2030.
  w.lock_month(today_local());
  const std::string before = state();
  EXPECT_EQ(app.err("reverse_bill_payment", {{"id", w.payment_id(id, 0)}, {"reason", "x"}}),
            "Current accounting period is locked");
  EXPECT_EQ(state(), before);
  w.unlock_all();
  // Now the payment's own month is locked, which does not matter, as nothing is posted into it.
  w.lock_month("2030-01-15");
  app.ok("reverse_bill_payment", {{"id", w.payment_id(id, 0)}, {"reason", "x"}});
  // 100 less 30 and 20 leaves 50, and the reversed 30 brings it to 80.
  EXPECT_EQ(w.bill_row(id), "open|100.0|80.0|\n");
}

TEST_F(BillPayments, ALegacyPaymentIsReversedOnlyOnceTheLedgerHasIt) {
  const std::string id = w.bill(100);
  // Imitates a payment the ledger has never seen: the row and the lowered balance are written by
  // hand, with no journal entry.
  w.sql("UPDATE vendor_bills SET balance_due = 60 WHERE id = '" + id +
        "'; "
        "INSERT INTO vendor_bill_payments (id, bill_id, amount, payment_date) VALUES ('p-old', '" +
        id + "', 40, '2030-01-05')");
  const std::string before = state();
  EXPECT_EQ(app.err("reverse_bill_payment", {{"id", "p-old"}, {"reason", "x"}, {"requestKey", "r"}}),
            "Sync the general ledger before reversing this legacy payment");
  EXPECT_EQ(state(), before);

  // The sync posts the missing entry under the payment's id, which is what the reversal looks for.
  EXPECT_EQ(app.ok("sync_gl")["bill_payments_posted"], 1);
  // Key "r" works here because the refusal above left no receipt for it.
  app.ok("reverse_bill_payment", {{"id", "p-old"}, {"reason", "x"}, {"requestKey", "r"}});
  EXPECT_EQ(w.bill_row(id), "open|100.0|100.0|\n");
  // The back-posted entry is mirrored like one posted at the time of payment, with the payment id
  // as its source.
  EXPECT_EQ(w.entries("bill_payment_reversal"),
            today_local() + "|x|p-old|\n 2100|0.00|40.00|x|\n 1010|40.00|0.00|x|\n");
}

}  // namespace
}  // namespace plixa::test
