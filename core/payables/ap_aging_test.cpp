// The accounts-payable aging through the dispatcher: five buckets always, each bill in the one its days past due
// (by the UTC date) name, and only bills that still owe something by a due date.
#include <gtest/gtest.h>

#include "core/board/board_fixture.h"
#include "core/payables/payables_fixture.h"
#include "core/util/money.h"

namespace plixa::test {
namespace {

// 22:00 on June 14, 2030 in a zone five hours behind UTC, where it is already June 15.
class ApAging : public ::testing::Test {
 protected:
  LocalZone zone_{"EST5"};
  PinnedClock clock_{std::chrono::sys_days{std::chrono::year{2030} / 6 / 15} + std::chrono::hours(3)};

  // A bill of `amount` due `days_ago` days before June 15 (none: no due date).
  std::string bill(double amount, std::optional<int> days_ago) {
    Json in{{"vendor_id", "v1"}, {"amount", amount}};
    if (days_ago) in["due_date"] = add_days("2030-06-15", -*days_ago);
    return w.app.ok("create_vendor_bill", {{"input", in}})["id"];
  }

  PayablesWorld w;
};

TEST_F(ApAging, NoBillsStillGiveFiveEmptyBuckets) {
  EXPECT_EQ(
      w.app.ok("get_ap_aging").dump(),
      "[{\"bucket\":\"Current\",\"count\":0,\"total\":0.0},{\"bucket\":\"1-30 days\",\"count\":0,\"total\":0.0},"
      "{\"bucket\":\"31-60 days\",\"count\":0,\"total\":0.0},{\"bucket\":\"61-90 days\",\"count\":0,\"total\":0.0},"
      "{\"bucket\":\"90+ days\",\"count\":0,\"total\":0.0}]");
}

TEST_F(ApAging, EachBillLandsInTheBucketOfItsDaysPastDue) {
  bill(1, -10);  // due in ten days
  bill(2, 0);    // due today
  bill(4, 1);    // yesterday, UTC: still today where the clock's zone is
  bill(8, 30);
  bill(16, 31);
  bill(32, 60);
  bill(64, 61);
  bill(128, 90);
  bill(256, 91);
  bill(512, 400);
  // Bills that do not count: no due date, paid, void.
  bill(1000, std::nullopt);
  w.pay(bill(2000, 45), 2000);
  w.app.ok("void_vendor_bill", {{"id", bill(4000, 45)}});
  // A partly paid bill counts with what it still owes.
  w.pay(bill(100, 45), 99.5);

  std::string got;
  for (const Json& b : w.app.ok("get_ap_aging"))
    got += b["bucket"].get<std::string>() + ": " + std::to_string(b["count"].get<int64_t>()) + " " +
           format_number(b["total"].get<double>()) + "\n";
  EXPECT_EQ(got,
            "Current: 2 3\n"
            "1-30 days: 2 12\n"
            "31-60 days: 3 48.5\n"
            "61-90 days: 2 192\n"
            "90+ days: 2 768\n");
}

TEST_F(ApAging, EachBucketListsItsBillsWithTheirVendors) {
  const std::string later = bill(1, -10);
  const std::string today = bill(2, 0);
  bill(4, 1);
  const std::string late = bill(8, 45);
  w.pay(late, 7.5);
  bill(1000, std::nullopt);                                // no due date: in no bucket
  w.app.ok("void_vendor_bill", {{"id", bill(4000, 45)}});  // void: in none either

  auto listed = [&](const char* bucket) {
    std::string out;
    for (const Json& r : w.app.ok("list_ap_aging_bills", {{"bucket", bucket}}))
      out += r["number"].get<std::string>() + " " + r["party_name"].get<std::string>() + " " +
             r["due_date"].get<std::string>() + " " + std::to_string(r["days_past_due"].get<int64_t>()) + " " +
             format_number(r["balance_due"].get<double>()) + "\n";
    return out;
  };
  EXPECT_EQ(listed("Current"), "VB-1002 Bolt Supply 2030-06-15 0 2\nVB-1001 Bolt Supply 2030-06-25 0 1\n");
  EXPECT_EQ(listed("1-30 days"), "VB-1003 Bolt Supply 2030-06-14 1 4\n");
  EXPECT_EQ(listed("31-60 days"), "VB-1004 Bolt Supply 2030-05-01 45 0.5\n");
  EXPECT_EQ(listed("90+ days"), "");
  EXPECT_EQ(w.app.ok("list_ap_aging_bills", {{"bucket", "Current"}})[0]["id"], today);
  EXPECT_EQ(w.app.ok("list_ap_aging_bills", {{"bucket", "Current"}})[1]["id"], later);
  EXPECT_EQ(w.app.err("list_ap_aging_bills", {{"bucket", "current"}}), "Unknown aging bucket: current");
}

}  // namespace
}  // namespace plixa::test
