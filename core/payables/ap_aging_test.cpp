// The accounts-payable aging through the dispatcher: five buckets always, each bill in the one its days past due
// (by the UTC date) name, and only bills that still owe something by a due date.
#include <gtest/gtest.h>

#include "core/util/money.h"
#include "core/board/board_fixture.h"
#include "core/payables/payables_fixture.h"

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

}  // namespace
}  // namespace plixa::test
