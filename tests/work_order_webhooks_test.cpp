// The work-order commands that announce their success: each one's event reaches a subscribed endpoint.
#include <gtest/gtest.h>

#include "core/production/work_order_fixture.h"
#include "tests/support/webhook_receiver.h"

namespace plixa::test {

class WorkOrderWebhooks : public WorkOrderTest {};

// Each command is followed by a wait for the running total of requests, so the newest delivery is
// the last element: got[0], got[1], then got[2].
TEST_F(WorkOrderWebhooks, CreateStartAndCancelDeliverTheirEvents) {
  WebhookReceiver hook;
  // The space before wo.cancelled is part of the test: the third delivery arrives only if that
  // entry still matches.
  app.ok("create_webhook",
         {{"input", {{"name", "wo"}, {"url", hook.url()}, {"events", "wo.created,wo.started, wo.cancelled"}}}});
  std::string bom_id = routed_bom({});

  Json made = create(bom_id, 3);
  std::string id = made["id"].get<std::string>();
  auto got = hook.wait_for(1);
  // wait_for records a failure on timeout but still returns what it has, so this must stop the
  // test before got[0] is read.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(payload_without_timestamp(got[0].body), R"({"data":{"wo_number":")" + made["wo_number"].get<std::string>() +
                                                        R"("},"entity_id":")" + id +
                                                        R"(","entity_type":"work_order","event":"wo.created"})");

  app.ok("start_work_order", {{"id", id}});
  got = hook.wait_for(2);
  ASSERT_EQ(got.size(), 2u);
  // Start and cancel carry the id in data, where creation carries the wo_number.
  EXPECT_EQ(payload_without_timestamp(got[1].body), R"({"data":{"id":")" + id + R"("},"entity_id":")" + id +
                                                        R"(","entity_type":"work_order","event":"wo.started"})");

  app.ok("cancel_work_order", {{"id", id}});
  got = hook.wait_for(3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(payload_without_timestamp(got[2].body), R"({"data":{"id":")" + id + R"("},"entity_id":")" + id +
                                                        R"(","entity_type":"work_order","event":"wo.cancelled"})");
}

}  // namespace plixa::test
