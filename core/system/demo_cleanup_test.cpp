// The workflow demo's clean-up, through the dispatcher: the tour's own commands create the records, the tour
// registers each one, and `cleanup_demo` takes exactly those away again with their ledger effect.
#include <gtest/gtest.h>

#include "core/util/clock.h"
#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

// The ids the tour collects, keyed as `cleanup_demo` takes them.
Json no_ids() {
  // Null stands for a record the tour did not reach; the clean-up reads it as an absent id.
  Json ids = Json::object();
  for (const char* k : {"vendor_id", "rod_id", "cap_id", "actuator_id", "bom_id", "po_id", "customer_id", "quote_id",
                        "so_id", "invoice_id", "wo_id"})
    ids[k] = nullptr;
  return ids;
}

// Takes the id from a create command's reply, stores it under the clean-up's key and registers it
// at once. The key and the kind differ: "rod_id" and "cap_id" are both registered as "part".
std::string made(App& app, Json& ids, const char* key, const char* kind, const Json& reply) {
  std::string id = reply["id"];
  ids[key] = id;
  app.ok("register_demo_record", {{"kind", kind}, {"id", id}});
  return id;
}

// The tour's commands in its order, as far as `steps` (1 to 12); each created record is registered.
Json run_tour(App& app, int steps = 12) {
  // The thresholds are cumulative, so a later step can rely on the ids of the earlier ones. With
  // steps at 1 nothing is created and every id stays null.
  Json ids = no_ids();
  std::string vendor, rod, cap, actuator, bom, po, customer, quote, so, invoice, wo;
  if (steps >= 2)
    vendor = made(
        app, ids, "vendor_id", "vendor",
        app.ok("create_vendor", {{"input", {{"name", "Keel Metals"}, {"terms", "Net 45"}, {"lead_time_days", 7}}}}));
  // Captures `vendor` by reference and reads it when called, so the parts made in step 3 name the
  // vendor made in step 2.
  auto part = [&](const char* description, double cost, double price) {
    return app.ok("create_part", {{"input",
                                   {{"description", description},
                                    {"uom", "EA"},
                                    {"avg_cost", cost},
                                    {"list_price", price},
                                    {"qoh", 0},
                                    {"preferred_vendor_id", vendor.empty() ? Json(nullptr) : Json(vendor)}}}});
  };
  if (steps >= 3) {
    rod = made(app, ids, "rod_id", "part", part("Steel Rod 12mm × 300mm", 4.5, 0));
    cap = made(app, ids, "cap_id", "part", part("Machined End Cap", 1.2, 0));
  }
  if (steps >= 4) actuator = made(app, ids, "actuator_id", "part", part("Precision Actuator Assembly", 0, 89.99));
  if (steps >= 5)
    bom = made(app, ids, "bom_id", "bom",
               app.ok("create_bom", {{"input",
                                      {{"output_part_id", actuator},
                                       {"qty_produced", 1},
                                       {"description", "Standard actuator assembly"},
                                       {"lines", Json::array({{{"component_part_id", rod}, {"qty", 1}},
                                                              {{"component_part_id", cap}, {"qty", 2}}})}}}}));
  if (steps >= 6) {
    // Orders 100 rods at 4.50 and 200 caps at 1.20, worth 450 + 240 = 690. Receiving them creates
    // stock movements, which the clean-up must remove before the parts.
    po = made(app, ids, "po_id", "native_po",
              app.ok("create_native_po",
                     {{"input",
                       {{"vendor_id", vendor},
                        {"expected_date", "2026-03-15"},
                        {"lines", Json::array({{{"part_id", rod}, {"qty_ordered", 100}, {"unit_cost", 4.5}},
                                               {{"part_id", cap}, {"qty_ordered", 200}, {"unit_cost", 1.2}}})}}}}));
    app.ok("send_native_po", {{"poId", po}});
    app.ok("receive_native_po", {{"poId", po}});
  }
  if (steps >= 7)
    customer = made(app, ids, "customer_id", "customer",
                    app.ok("create_customer", {{"input", {{"name", "Brightwater Pumps"}, {"credit_limit", 25000}}}}));
  if (steps >= 8)
    quote = made(app, ids, "quote_id", "quote",
                 app.ok("create_quote",
                        {{"input",
                          {{"customer_id", customer},
                           {"expiration_date", "2026-04-30"},
                           {"lines", Json::array({{{"part_id", actuator}, {"qty", 20}, {"unit_price", 89.99}}})}}}}));
  if (steps >= 9) {
    so = made(app, ids, "so_id", "sales_order", app.ok("convert_quote_to_order", {{"quoteId", quote}}));
    app.ok("update_sales_order_status", {{"id", so}, {"status", "open"}});
  }
  if (steps >= 10) {
    invoice = made(app, ids, "invoice_id", "invoice",
                   app.ok("generate_invoice", {{"salesOrderId", so}, {"dueDate", "2026-04-07"}}));
    app.ok("update_sales_order_status", {{"id", so}, {"status", "shipped"}});
  }
  if (steps >= 11) {
    // Two payments, so that the clean-up has several children of one invoice to find. 1000 +
    // 799.80 equals the quoted 20 × 89.99 = 1799.80.
    app.ok("record_payment", {{"invoiceId", invoice}, {"amount", 1000}});
    app.ok("record_payment", {{"invoiceId", invoice}, {"amount", 799.8}});
  }
  if (steps >= 12) {
    // Ten assemblies need 10 rods and 20 caps by the bill of materials, well within the 100 and
    // 200 received in step 6.
    wo = made(app, ids, "wo_id", "work_order",
              app.ok("create_work_order", {{"input", {{"bom_id", bom}, {"qty_to_produce", 10}}}}));
    app.ok("start_work_order", {{"id", wo}});
    app.ok("complete_work_order", {{"id", wo}});
  }
  return ids;
}

std::string q(App& app, const std::string& sql) { return query_rows(app.db(), sql); }

// Rows left in the tables the tour writes, one count per table.
std::string tour_rows(App& app) {
  // Gives thirteen counts in one row, so a clean database reads as thirteen zeros. The last one
  // counts registrations, which shows that the notes go along with the records.
  return q(app,
           "SELECT (SELECT COUNT(*) FROM vendors), (SELECT COUNT(*) FROM parts), (SELECT COUNT(*) FROM boms), "
           "(SELECT COUNT(*) FROM native_purchase_orders), (SELECT COUNT(*) FROM customers), "
           "(SELECT COUNT(*) FROM quotes), (SELECT COUNT(*) FROM sales_orders), (SELECT COUNT(*) FROM invoices), "
           "(SELECT COUNT(*) FROM invoice_payments), (SELECT COUNT(*) FROM work_orders), "
           "(SELECT COUNT(*) FROM production_reports), (SELECT COUNT(*) FROM inventory_adjustments), "
           "(SELECT COUNT(*) FROM demo_tour_records)");
}

// The accounts whose balance is not zero, with it.
std::string accounts_not_at_zero(App& app) {
  // Amounts under half a cent count as zero, so floating-point residue from the sums is not
  // reported. An empty string means that no account carries a balance.
  return q(app,
           "SELECT a.account_number, ROUND(SUM(l.debit - l.credit), 2) FROM journal_entry_lines l "
           "JOIN accounts a ON a.id = l.account_id GROUP BY a.account_number "
           "HAVING ABS(SUM(l.debit - l.credit)) >= 0.005 ORDER BY a.account_number");
}

TEST(DemoCleanup, AFullTourIsTakenAwayWithItsLedgerEffectAndASecondRunChangesNothing) {
  App app;
  Json ids = run_tour(app);
  app.ok("sync_gl");  // the invoice and the receipts posted too, not only the payments and the production
  // Without this, the checks on mirrors and balances below would pass on an empty ledger and prove
  // nothing.
  ASSERT_NE(q(app, "SELECT COUNT(*) FROM journal_entries"), "0|\n");
  // The listing is compared again after the clean-up, to show that the original entries keep their
  // ids, sources and order.
  const std::string entries_before = q(app, "SELECT id, source_type, source_id FROM journal_entries ORDER BY rowid");

  EXPECT_TRUE(app.ok("cleanup_demo", {{"input", ids}}).is_null());
  EXPECT_EQ(tour_rows(app), "0|0|0|0|0|0|0|0|0|0|0|0|0|\n");
  // Nothing of the ledger was deleted: each entry has its mirror, so every account is back at zero.
  EXPECT_EQ(q(app,
              "SELECT id, source_type, source_id FROM journal_entries WHERE source_type <> 'demo_cleanup' "
              "ORDER BY rowid"),
            entries_before);
  // Looks for an original entry that no mirror points to. A mirror carries the entry's own id as
  // its source_id, not the id of the invoice or payment behind it.
  EXPECT_EQ(q(app,
              "SELECT COUNT(*) FROM journal_entries j WHERE source_type <> 'demo_cleanup' AND NOT EXISTS "
              "(SELECT 1 FROM journal_entries m WHERE m.source_type = 'demo_cleanup' AND m.source_id = j.id)"),
            "0|\n");
  // The mirrors existing is not enough: with a wrong sign each account would show double its
  // balance here rather than none.
  EXPECT_EQ(accounts_not_at_zero(app), "");
  // Before the clean-up the payments had moved cash and receivables; now the trial balance is even.
  Json tb = app.ok("trial_balance", {{"asOf", today_local()}});
  EXPECT_EQ(tb["total_debits"], tb["total_credits"]) << tb.dump();

  // The registrations are gone by now, yet the second call is accepted because the records are
  // gone too. The entry count would grow if an already mirrored entry were reversed again.
  const std::string after = q(app, "SELECT COUNT(*) FROM journal_entries");
  EXPECT_TRUE(app.ok("cleanup_demo", {{"input", ids}}).is_null());
  EXPECT_EQ(q(app, "SELECT COUNT(*) FROM journal_entries"), after);
}

TEST(DemoCleanup, ATourStoppedPartWayTakesAwayWhatItMade) {
  // Nothing made yet; the vendor and two raw materials; the order received (stock movements go before the
  // parts); paid, with no work order yet.
  for (int steps : {1, 3, 6, 11}) {
    // Each stop point gets its own App, so the counts of one tour do not mix with those of the
    // next.
    App app;
    Json ids = run_tour(app, steps);
    EXPECT_TRUE(app.ok("cleanup_demo", {{"input", ids}}).is_null()) << steps;
    EXPECT_EQ(tour_rows(app), "0|0|0|0|0|0|0|0|0|0|0|0|0|\n") << steps;
    EXPECT_EQ(accounts_not_at_zero(app), "") << steps;
  }
}

TEST(DemoCleanup, ARefusalOrAFailureChangesNothing) {
  App app;
  Json ids = run_tour(app);
  // A customer the tour did not make, and an order of it that uses the tour's finished part.
  std::string other = app.ok("create_customer", {{"input", {{"name", "Real Customer"}}}})["id"];
  const std::string ledger = q(app, "SELECT COUNT(*) FROM journal_entries");
  const std::string rows = tour_rows(app);

  // Only one id is swapped, for a customer that exists but was never registered. The whole input
  // is refused, including the ten ids that would have passed.
  Json forged = ids;
  forged["customer_id"] = other;
  EXPECT_EQ(app.err("cleanup_demo", {{"input", forged}}),
            "Demo clean-up refused: customer " + other + " was not created by the demo tour");
  EXPECT_EQ(tour_rows(app), rows);

  app.ok("create_sales_order",
         {{"input",
           {{"customer_id", other},
            {"lines", Json::array({{{"part_id", ids["actuator_id"]}, {"qty", 1}, {"unit_price", 89.99}}})}}}});
  // Taken afresh because the extra sales order raises one of the counts.
  const std::string with_order = tour_rows(app);
  // The parts go late, after the mirrors are posted and the work order, invoice and purchase order
  // are deleted. The error therefore arrives with much already done, and the next two checks show
  // that the savepoint undoes it. Only a fragment of the database's message is compared.
  EXPECT_NE(app.err("cleanup_demo", {{"input", ids}}).find("FOREIGN KEY"), std::string::npos);
  EXPECT_EQ(tour_rows(app), with_order);  // the work order, invoice and stock movements are all still there
  EXPECT_EQ(q(app, "SELECT COUNT(*) FROM journal_entries"), ledger);
}

TEST(DemoCleanup, ALockedMonthStopsTheCleanUpBeforeAnythingGoes) {
  App app;
  Json ids = run_tour(app, 11);
  const std::string today = today_local();
  // Locks the current month because the mirrors are dated today. The date is cut by position:
  // "2026-03-07" gives year 2026 and month 3. The lock comes after the tour, whose own commands
  // post entries as well.
  app.ok("set_period_lock",
         {{"year", std::stoi(today.substr(0, 4))}, {"month", std::stoi(today.substr(5, 2))}, {"lock", true}});
  const std::string rows = tour_rows(app);
  EXPECT_EQ(app.err("cleanup_demo", {{"input", ids}}), "Current accounting period is locked");
  // The records survive because posting the mirrors comes before the deletions and fails first.
  EXPECT_EQ(tour_rows(app), rows);
}

TEST(DemoCleanup, TheInputShapesAndTheRegistrationErrors) {
  App app;
  // Three inputs with nothing to remove: all keys null, all keys missing, and an id that matches
  // no row beside an unknown key, which is ignored.
  EXPECT_TRUE(app.ok("cleanup_demo", {{"input", no_ids()}}).is_null());
  EXPECT_TRUE(app.ok("cleanup_demo", {{"input", Json::object()}}).is_null());
  EXPECT_TRUE(app.ok("cleanup_demo", {{"input", {{"so_id", "no-such-order"}, {"extra", 1}}}}).is_null());

  // The array form: eleven elements in declared order.
  Json ids = run_tour(app, 3);
  // Position alone gives the meaning here: vendor, rod and cap first, then eight nulls for the
  // records a tour stopped at step 3 never made.
  Json as_array = Json::array({ids["vendor_id"], ids["rod_id"], ids["cap_id"], nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr});
  EXPECT_TRUE(app.ok("cleanup_demo", {{"input", as_array}}).is_null());
  EXPECT_EQ(tour_rows(app), "0|0|0|0|0|0|0|0|0|0|0|0|0|\n");

  // Covers a wrong element count, a wrong type for the whole input and a wrong type for one field.
  // The shared prefix is added in the loop, so `reason` holds only the differing part.
  struct Bad {
    Json input;
    const char* reason;
  } bad[] = {
      {Json::array({nullptr}), "invalid length 1, expected struct DemoCleanupInput with 11 elements"},
      {"text", "invalid type: string \"text\", expected struct DemoCleanupInput"},
      {{{"po_id", 5}}, "invalid type: integer `5`, expected a string"},
  };
  for (const auto& b : bad)
    EXPECT_EQ(app.err("cleanup_demo", {{"input", b.input}}),
              std::string("invalid args `input` for command `cleanup_demo`: ") + b.reason);
  // Leaving out `input` altogether is a separate case from passing a bad value, and its message
  // names the missing key.
  EXPECT_EQ(app.err("cleanup_demo"),
            "invalid args `input` for command `cleanup_demo`: command cleanup_demo missing required key input");

  // The kind is checked before the record is looked up, so the answer concerns the kind although
  // "x" does not exist either.
  EXPECT_EQ(app.err("register_demo_record", {{"kind", "journal_entry"}, {"id", "x"}}),
            "Unknown demo record kind: journal_entry");
  // Here the kind is known and the lookup fails, so the command stops before a registration is
  // written.
  EXPECT_EQ(app.err("register_demo_record", {{"kind", "vendor"}, {"id", "x"}}), "Demo record not found: vendor x");
}

}  // namespace
}  // namespace plixa::test
