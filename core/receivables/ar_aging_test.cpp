// The receivables summary through the dispatcher: open balances by days past due as of today's local date, and
// the seeded payment terms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>

#include "core/board/board_fixture.h"
#include "core/sales/sales_fixture.h"
#include "core/util/clock.h"
#include "core/util/money.h"

namespace plixa::test {

namespace {

// 22:00 on June 14, 2030 in a zone five hours behind UTC, where it is already June 15.
class ArAging : public ::testing::Test {
 protected:
  ArAging() : b(app) {}

  LocalZone zone_{"EST5"};
  PinnedClock clock_{std::chrono::sys_days{std::chrono::year{2030} / 6 / 15} + std::chrono::hours(3)};

  void invoice(const std::string& due, double balance, const std::string& status = "sent",
               const std::string& customer = "c-plain") {
    static int n = 0;
    const std::string id = "inv-" + std::to_string(++n);
    SQLite::Statement st(app.db(),
                         "INSERT INTO invoices (id, invoice_number, customer_id, status, due_date, total, "
                         "balance_due) VALUES (?1, ?1, ?5, ?2, ?3, ?4, ?4)");
    st.bind(1, id);
    st.bind(2, status);
    if (due.empty())
      st.bind(3);
    else
      st.bind(3, due);
    st.bind(4, balance);
    st.bind(5, customer);
    st.exec();
  }

  App app;
  SalesBook b;
};

std::string key_text(const Json& object) {
  std::string out;
  for (auto it = object.begin(); it != object.end(); ++it) out += it.key() + " ";
  return out;
}

}  // namespace

TEST_F(ArAging, NothingOpenSumsToZero) {
  invoice("2030-01-01", 0);
  invoice("2030-01-01", 50, "void");
  EXPECT_EQ(app.ok("get_ar_aging_summary").dump(),
            R"({"total_overdue":0.0,"overdue_count":0,"aging_current":0.0,"aging_1_30":0.0,"aging_31_60":0.0,)"
            R"("aging_61_90":0.0,"aging_90_plus":0.0})");
}

TEST_F(ArAging, BalancesFallIntoTheirBucketsByDaysPastDue) {
  // Distinct powers of two show which invoices each bucket took.
  invoice("2030-06-15", 1);              // due tomorrow by the local calendar
  invoice("2030-06-14", 2);              // due today: current
  invoice("", 4);                        // no due date: current, never overdue
  invoice("2030-01-01", 8192, "draft");  // never sent: no receivable
  invoice("2030-06-13", 8);              // 1 day past due
  invoice("2030-05-15", 16, "paid");     // 30 days, a "paid" invoice that still owes
  invoice("2030-05-14", 32);             // 31
  invoice("2030-04-15", 64);             // 60
  invoice("2030-04-14", 128);            // 61
  invoice("2030-03-16", 256);            // 90
  invoice("2030-03-15", 512);            // 91
  invoice("2030-01-01", 1024, "void");
  invoice("2030-01-01", 2048, "credit");
  invoice("2030-01-01", -4096);  // a credit memo lowers what is owed and is never past due
  EXPECT_EQ(app.ok("get_ar_aging_summary").dump(),
            R"({"total_overdue":1016.0,"overdue_count":7,"aging_current":-4089.0,"aging_1_30":24.0,"aging_31_60":96.0,)"
            R"("aging_61_90":384.0,"aging_90_plus":512.0})");
}

TEST_F(ArAging, EachBucketListsTheInvoicesItCountsDueFirstFirst) {
  invoice("2030-06-15", 1);
  invoice("2030-06-14", 2);
  invoice("", 4);
  invoice("2030-01-01", 8192, "draft");
  invoice("2030-06-13", 8);
  invoice("2030-05-15", 16, "PAID");  // a paid invoice that still owes
  invoice("2030-05-14", 32);
  invoice("2030-04-15", 64);
  invoice("2030-04-14", 128);
  invoice("2030-03-16", 256);
  invoice("2030-03-15", 512);
  invoice("2030-01-01", 1024, "void");
  invoice("2030-01-01", -4096);

  // Each invoice as balance:days past due ("-" without a due date).
  const std::map<std::string, std::string> listed{
      {"Current", "-4096:164 2:0 1:0 4:- "}, {"1-30 days", "16:30 8:1 "}, {"31-60 days", "64:60 32:31 "},
      {"61-90 days", "256:90 128:61 "},      {"90+ days", "512:91 "},
  };
  // A bucket is picked one way while it holds a large share of the table and another once it holds a small one:
  // the lists are checked as the book stands, then again after settled invoices due within 1-30 days make every
  // other bucket a small share, and once more after settled invoices long past due give the dates of "90+ days" a
  // large share of the table while the bucket itself still holds one invoice.
  const auto check = [&](const char* book) {
    SCOPED_TRACE(book);
    for (const Json& bucket : app.ok("get_ar_aging")) {
      const std::string label = bucket["bucket"];
      const Json rows = app.ok("list_ar_aging_invoices", {{"bucket", label}});
      std::string got;
      double total = 0;
      for (const Json& r : rows) {
        got += format_number(r["balance_due"].get<double>()) + ":" +
               (r["days_past_due"].is_null() ? "-" : std::to_string(r["days_past_due"].get<int64_t>())) + " ";
        total += r["balance_due"].get<double>();
        EXPECT_EQ(r["party_name"], "Acme Tools");
        EXPECT_EQ(r["number"], r["id"]);
      }
      EXPECT_EQ(got, listed.at(label)) << label;
      // The list is what the bucket's figures are made of.
      EXPECT_EQ(rows.size(), bucket["count"].get<size_t>()) << label;
      EXPECT_EQ(total, bucket["total"].get<double>()) << label;
    }
  };
  check("as entered");
  for (int i = 0; i < 200; ++i) invoice("2030-06-01", 0, "paid");
  check("with 200 settled invoices");
  for (int i = 0; i < 400; ++i) invoice("2029-01-01", 0, "paid");
  check("with 400 settled invoices long past due");
  EXPECT_EQ(key_text(app.ok("list_ar_aging_invoices", {{"bucket", "1-30 days"}})[0]),
            "id number party_name due_date days_past_due balance_due ");
  EXPECT_EQ(app.err("list_ar_aging_invoices", {{"bucket", "1-30"}}), "Unknown aging bucket: 1-30");
}

// Invoices due the same day come in number order whatever order they were entered in, and an invoice whose
// customer's row is gone (a book written without its foreign keys) is still listed, with an empty name.
TEST_F(ArAging, ABucketsTiesComeByNumberAndAnInvoiceWithoutItsCustomerStaysListed) {
  app.db().exec(
      "INSERT INTO customers (id, customer_number, name) VALUES ('c-gone', 'C-1009', 'Gone Ltd');"
      "INSERT INTO invoices (id, invoice_number, customer_id, status, due_date, total, balance_due) VALUES "
      "('i-1', 'INV-3', 'c-plain', 'sent', '2030-01-10', 1, 1), "
      "('i-2', 'INV-1', 'c-gone', 'sent', '2030-01-10', 1, 2), "
      "('i-3', 'INV-2', 'c-taxed', 'sent', '2030-01-10', 1, 4), "
      "('i-4', 'INV-0', 'c-plain', 'sent', '2030-01-11', 1, 8), "
      "('i-5', 'INV-4', 'c-taxed', 'sent', NULL, 1, 16), "
      "('i-6', 'INV-5', 'c-plain', 'sent', '2030-06-30', 1, 32), "
      "('i-7', 'INV-6', 'c-gone', 'sent', '2030-06-30', 1, 64);"
      "PRAGMA foreign_keys=OFF; DELETE FROM customers WHERE id = 'c-gone'; PRAGMA foreign_keys=ON;");
  const auto listed = [&](const char* bucket) {
    std::string out;
    for (const Json& r : app.ok("list_ar_aging_invoices", {{"bucket", bucket}}))
      out += r["number"].get<std::string>() + " " + r["party_name"].get<std::string>() + " " +
             format_number(r["balance_due"].get<double>()) + "\n";
    return out;
  };
  EXPECT_EQ(listed("90+ days"), "INV-1  2\nINV-2 BETA WORKS 4\nINV-3 Acme Tools 1\nINV-0 Acme Tools 8\n");
  EXPECT_EQ(listed("Current"), "INV-5 Acme Tools 32\nINV-6  64\nINV-4 BETA WORKS 16\n");
}

// A bucket is put in order by its due dates, each with its days past due, and then by number, byte by byte: a due
// date and a number are text, so "2030-01-09" comes before "2030-01-1", and that before "2030-01-10", and a
// shorter number before the longer ones it begins. Numbers that agree in their first 16 characters, and due dates
// that agree in their first 10, included.
TEST_F(ArAging, ABucketComesInTheOrderOfItsDueDatesAndNumbersAsText) {
  app.db().exec(
      "INSERT INTO invoices (id, invoice_number, customer_id, status, due_date, total, balance_due) VALUES "
      "('i-1', 'INV-2030-000000009', 'c-plain', 'sent', '2030-01-10', 1, 1), "
      "('i-2', 'INV-2030-00000001', 'c-plain', 'sent', '2030-01-10', 1, 1), "
      "('i-3', 'INV-2030-000000010', 'c-plain', 'sent', '2030-01-10', 1, 1), "
      "('i-4', 'INV-7', 'c-plain', 'sent', '2030-01-10 09:00', 1, 1), "
      "('i-5', 'INV-8', 'c-taxed', 'sent', '2030-01-1', 1, 1), "
      "('i-6', 'INV-9', 'c-taxed', 'sent', '2030-01-09', 1, 1), "
      "('i-7', 'INV-10', 'c-taxed', 'sent', '2030-01-10 09:00', 1, 1), "
      "('i-8', 'INV-11', 'c-plain', 'sent', 'someday', 1, 1), "
      "('i-9', 'INV-12', 'c-plain', 'sent', NULL, 1, 1), "
      "('i-10', 'INV-1', 'c-plain', 'sent', 'someday', 1, 1)");
  const auto listed = [&](const char* bucket) {
    std::string out;
    for (const Json& r : app.ok("list_ar_aging_invoices", {{"bucket", bucket}}))
      out += r["number"].get<std::string>() + " " + (r["due_date"].is_null() ? "-" : r["due_date"].get<std::string>()) +
             " " + (r["days_past_due"].is_null() ? "-" : std::to_string(r["days_past_due"].get<int64_t>())) + "\n";
    return out;
  };
  // Today is June 14 here; "2030-01-1" and "someday" are no dates, so they have no days past due.
  EXPECT_EQ(listed("90+ days"),
            "INV-9 2030-01-09 156\n"
            "INV-8 2030-01-1 -\n"
            "INV-2030-000000009 2030-01-10 155\n"
            "INV-2030-00000001 2030-01-10 155\n"
            "INV-2030-000000010 2030-01-10 155\n"
            "INV-10 2030-01-10 09:00 154\n"
            "INV-7 2030-01-10 09:00 154\n");
  EXPECT_EQ(listed("Current"), "INV-1 someday -\nINV-11 someday -\nINV-12 - -\n");
}

// The customers' names are read in one pass over their table while the bucket's customers are a tenth of it or
// more, and looked up one by one when they are fewer: the names are the same either way, a customer whose row is
// gone (a book written without its foreign keys) giving an empty one, and a name that is not text the same error.
TEST_F(ArAging, ABucketsCustomersAreNamedAlikeWhetherTheyAreFewOrManyOfTheirTable) {
  app.db().exec("INSERT INTO customers (id, customer_number, name) VALUES ('c-gone', 'C-1009', 'Gone Ltd')");
  int day = 10;  // each due a day after the one before, so they are listed in this order
  for (const char* customer : {"c-plain", "c-gone", "c-taxed", "c-plain"})
    invoice("2030-01-" + std::to_string(day++), 1, "sent", customer);
  app.db().exec("PRAGMA foreign_keys=OFF; DELETE FROM customers WHERE id = 'c-gone'; PRAGMA foreign_keys=ON;");
  const auto names = [&]() {
    std::string out;
    for (const Json& r : app.ok("list_ar_aging_invoices", {{"bucket", "90+ days"}}))
      out += r["party_name"].get<std::string>() + ";";
    return out;
  };
  const std::string expected = "Acme Tools;;BETA WORKS;Acme Tools;";
  EXPECT_EQ(names(), expected) << "few customers in all";
  for (int i = 0; i < 100; ++i) {
    SQLite::Statement add(app.db(), "INSERT INTO customers (id, customer_number, name) VALUES (?1, ?1, ?1)");
    add.bind(1, "c-more-" + std::to_string(i));
    add.exec();
  }
  EXPECT_EQ(names(), expected) << "many customers in all";

  app.db().exec("UPDATE customers SET name = CAST(name AS BLOB) WHERE id = 'c-taxed'");
  EXPECT_EQ(app.err("list_ar_aging_invoices", {{"bucket", "90+ days"}}),
            "Invalid column type Blob at index: 2, name: COALESCE(p.name, '')");
  app.db().exec("DELETE FROM customers WHERE id LIKE 'c-more-%'");
  EXPECT_EQ(app.err("list_ar_aging_invoices", {{"bucket", "90+ days"}}),
            "Invalid column type Blob at index: 2, name: COALESCE(p.name, '')");
}

// A bucket's invoices are written as text row by row: the raw reply holds what the JSON writer gives for the same
// rows, the customer's escaped name, a missing due date and cents included.
TEST_F(ArAging, TheBucketListsReplyTextIsWhatTheJsonWriterGivesForTheSameRows) {
  EXPECT_EQ(app.call("list_ar_aging_invoices", {{"bucket", "Current"}}).text, "[]");
  const std::string name = "Acme \"Tools\"\\ Caf\xc3\xa9\n\xff\x01";
  SQLite::Statement rename(app.db(), "UPDATE customers SET name = ?1 WHERE id = 'c-plain'");
  rename.bind(1, name);
  rename.exec();
  app.db().exec(
      "INSERT INTO invoices (id, invoice_number, customer_id, status, due_date, total, balance_due) VALUES "
      "('i-1', 'INV-\"1\"', 'c-plain', 'sent', '2030-06-20', 1, 0.1 + 0.2), "
      "('i-2', 'INV-2', 'c-plain', 'sent', NULL, 1, 1234567.891), "
      "('i-3', 'INV-3', 'c-taxed', 'sent', '2030-06-15', 1, 2.5)");
  const Json expected = Json::array({
      Json{{"id", "i-3"},
           {"number", "INV-3"},
           {"party_name", "BETA WORKS"},
           {"due_date", "2030-06-15"},
           {"days_past_due", 0},
           {"balance_due", 2.5}},
      Json{{"id", "i-1"},
           {"number", "INV-\"1\""},
           {"party_name", name},
           {"due_date", "2030-06-20"},
           {"days_past_due", 0},
           {"balance_due", 0.3}},
      Json{{"id", "i-2"},
           {"number", "INV-2"},
           {"party_name", name},
           {"due_date", nullptr},
           {"days_past_due", nullptr},
           {"balance_due", 1234567.89}},
  });
  Reply reply = app.call("list_ar_aging_invoices", {{"bucket", "Current"}});
  ASSERT_TRUE(reply.ok) << reply.error;
  EXPECT_TRUE(reply.value.is_null());
  EXPECT_EQ(reply.text, dump_json(expected));
  EXPECT_EQ(answer_text(reply), dump_json(Json{{"ok", expected}}));
}

TEST(PaymentTerms, TheSeededTermsComeShortestFirst) {
  App app;
  Json terms = app.ok("list_payment_terms");
  ASSERT_EQ(terms.size(), 9u);
  std::vector<std::string> first{terms[0]["name"], terms[1]["name"]};
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<std::string>{"Due on Receipt", "Prepaid"}));
  EXPECT_EQ(terms[8].dump(),
            R"({"id":"pt-net90","name":"Net 90","net_days":90,"discount_percent":0.0,"discount_days":0,)"
            R"("is_default":false})");
  int defaults = 0;
  for (const Json& t : terms)
    if (t["is_default"] == true) {
      ++defaults;
      EXPECT_EQ(t["name"], "Net 30");
    }
  EXPECT_EQ(defaults, 1);
  for (const Json& t : terms) {
    if (t["id"] == "pt-2-10-30") {
      EXPECT_EQ(t.dump(), R"({"id":"pt-2-10-30","name":"2% 10 Net 30","net_days":30,"discount_percent":2.0,)"
                          R"("discount_days":10,"is_default":false})");
    }
  }

  // A row that cannot be read is left out.
  app.db().exec("INSERT INTO payment_terms (id, name, net_days) VALUES ('bad', 'Bad', 'soon')");
  EXPECT_EQ(app.ok("list_payment_terms").size(), 9u);
}

}  // namespace plixa::test
