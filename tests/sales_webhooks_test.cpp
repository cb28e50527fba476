// The sales commands that announce their success: each one's event reaches a subscribed endpoint with its entity
// and data.
#include <gtest/gtest.h>

#include "core/sales/sales_fixture.h"
#include "tests/support/webhook_receiver.h"

namespace plixa::test {

// Takes a sales order through creation, opening and invoicing, and a quote through conversion,
// while one webhook subscribed to "*" collects what is posted. Deliveries are counted from the
// start of the test, so an event added or dropped early shifts the later numbers. The refused
// commands come last, and a closing request shows that they were silent.
TEST(SalesWebhooks, EachSalesCommandDeliversItsEvent) {
  App app;
  SalesBook b(app);
  WebhookReceiver hook;
  app.ok("create_webhook", {{"input", {{"name", "all"}, {"url", hook.url()}, {"events", "*"}}}});
  // Expects exactly nth deliveries so far and compares only the newest body, without its
  // timestamp.
  auto expect_event = [&](size_t nth, const std::string& expected) {
    auto got = hook.wait_for(nth);
    ASSERT_EQ(got.size(), nth);
    EXPECT_EQ(payload_without_timestamp(got.back().body), expected);
  };

  Json so = app.ok("create_sales_order", {{"input", {{"customer_id", "c-plain"}, {"lines", {line(2, 5)}}}}});
  std::string so_id = so["id"].get<std::string>();
  expect_event(1, R"({"data":{"order_number":")" + so["order_number"].get<std::string>() + R"("},"entity_id":")" +
                      so_id + R"(","entity_type":"sales_order","event":"so.created"})");

  app.ok("update_sales_order_status", {{"id", so_id}, {"status", "open"}});
  expect_event(2, R"({"data":{"id":")" + so_id + R"(","new_status":"open"},"entity_id":")" + so_id +
                      R"(","entity_type":"sales_order","event":"so.status_changed"})");

  std::string quote = b.quote("c-plain", {line(1, 9)});
  Json converted = app.ok("convert_quote_to_order", {{"quoteId", quote}});
  std::string converted_id = converted["id"].get<std::string>();
  expect_event(3, R"({"data":{"order_number":")" + converted["order_number"].get<std::string>() + R"(","quote_id":")" +
                      quote + R"("},"entity_id":")" + converted_id +
                      R"(","entity_type":"sales_order","event":"quote.converted"})");

  // This bills the first order, not the converted one: so_id travels as data, while the event's
  // entity is the new invoice.
  Json invoice = app.ok("generate_invoice", {{"salesOrderId", so_id}});
  expect_event(4, R"({"data":{"invoice_number":")" + invoice["invoice_number"].get<std::string>() +
                      R"(","sales_order_id":")" + so_id + R"("},"entity_id":")" + invoice["id"].get<std::string>() +
                      R"(","entity_type":"invoice","event":"invoice.generated"})");

  // A refused command announces nothing.
  EXPECT_FALSE(app.call("update_sales_order_status", {{"id", so_id}, {"status", "lost"}}).ok);
  EXPECT_FALSE(app.call("generate_invoice", {{"salesOrderId", "no-such-order"}}).ok);
  // Silence cannot be waited for, so a test request to the same receiver ends the sequence: four
  // events plus this one make five, and an event received from either refusal would make six.
  EXPECT_EQ(app.ok("test_webhook", {{"url", hook.url("/barrier")}}), "HTTP 200");
  auto got = hook.received();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got.back().target, "/barrier");
}

}  // namespace plixa::test
