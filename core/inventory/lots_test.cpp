// Lots through their commands: the checks of create_lot, the lifecycle of consume, reserve and quarantine with
// their refusals, the tolerance that empties a lot exactly, and the list of a part's lots.
#include <gtest/gtest.h>

#include "tests/support/query_rows.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {

// Runs the lot commands through App by name with JSON arguments, then checks the answers, the
// error texts and the stored rows. Each test gets its own fixture, whose constructor inserts the
// one part the lots belong to. That part is inactive, which shows that lots do not need an active
// part, and its stock of 7 at cost 2 is there to be found unchanged later. Tests create lots with
// `lot`, act on them with `app.ok` or `app.err`, and compare quantity and status through `state`.
class Lots : public ::testing::Test {
 protected:
  Lots() {
    app.db().exec("INSERT INTO parts (id, part_number, qoh, avg_cost, is_active) VALUES ('p', 'P-1', 7, 2, 0)");
  }

  // Fields in `extra` are added to the three required ones or replace them, so a test names just
  // what matters to it. Answers the new lot's id, which the other commands take as `lotId`.
  std::string lot(double qty, Json extra = Json::object()) {
    Json in = {{"part_id", "p"}, {"lot_number", "L-1"}, {"qty", qty}};
    for (auto& [k, v] : extra.items()) in[k] = v;
    return app.ok("create_lot", {{"input", in}}).get<std::string>();
  }

  // Each column is followed by "|" and the row by a line break, so 3 available units read
  // "3.0|available|\n".
  std::string state(const std::string& id) {
    return query_rows(app.db(), "SELECT qty, status FROM lot_numbers WHERE id = '" + id + "'");
  }

  App app;
};

}  // namespace

TEST_F(Lots, CreateChecksItsInputInOrder) {
  struct Case {
    Json input;
    std::string message;
  };
  // Starts from input that would be accepted and applies the changes, so a case fails for the
  // fields it names.
  auto with = [](Json changes) {
    Json in = {{"part_id", "p"}, {"lot_number", "L-1"}, {"qty", 1}};
    for (auto& [k, v] : changes.items()) in[k] = v;
    return in;
  };
  // Some cases break two rules at once to pin the order of the checks: quantity 0 with a blank
  // number reports the quantity, a blank number with a bad date reports the number, and reversed
  // dates with an unknown part report the dates. The last case is written out in full because
  // `with` can replace or add a field but not remove one.
  const Case cases[] = {
      {with({{"qty", 0}, {"lot_number", " "}}), "qty must be positive"},
      {with({{"qty", -1}}), "qty must be positive"},
      {with({{"lot_number", "  "}, {"received_date", "bad"}}), "Lot number is required"},
      // Blank in the Unicode sense: a no-break space and an ideographic space.
      {with({{"lot_number", "\u00a0\u3000"}}), "Lot number is required"},
      {with({{"received_date", "2024-02-30"}}), "Lot dates must be valid YYYY-MM-DD dates"},
      {with({{"expiry_date", "2024/05/01"}}), "Lot dates must be valid YYYY-MM-DD dates"},
      {with({{"received_date", "2024-05-01"}, {"expiry_date", "2024-04-30"}, {"part_id", "nope"}}),
       "Expiry date cannot precede receipt date"},
      {with({{"part_id", "nope"}}), "Part not found"},
      {Json{{"part_id", "p"}, {"qty", 1}}, "invalid args `input` for command `create_lot`: missing field `lot_number`"},
  };
  // The input is printed on a mismatch, as the loop would otherwise not show which case failed.
  for (const Case& c : cases) EXPECT_EQ(app.err("create_lot", {{"input", c.input}}), c.message) << c.input.dump();
  // None of the refused inputs may have left a row behind.
  EXPECT_EQ(query_rows(app.db(), "SELECT COUNT(*) FROM lot_numbers"), "0|\n");
}

TEST_F(Lots, CreateStoresTheLotAsEnteredAndTheListShowsItNewestFirst) {
  // Receipt and expiry on the same day are accepted, since the expiry is refused just when it is
  // earlier. The second lot repeats the padded number " L-7 ", so numbers need not be unique
  // within a part.
  std::string first = lot(3, {{"lot_number", " L-7 "}, {"received_date", "2024-05-01"}, {"expiry_date", "2024-05-01"}});
  std::string second = lot(2, {{"lot_number", " L-7 "},
                               {"serial_number", "SN-9"},
                               {"expiry_date", "2025-01-01"},
                               {"reference_type", "po_receipt"},
                               {"reference_id", "line-1"}});
  // The array form: eight values in declared order.
  std::string third =
      app.ok("create_lot", {{"input", Json::array({"p", "L-8", nullptr, 1.5, nullptr, nullptr, nullptr, nullptr})}})
          .get<std::string>();

  // The three lots are created in quick succession and may share a `created_at`; the expected
  // order then rests on the insertion order.
  Json lots = app.ok("list_lots_for_part", {{"partId", "p"}});
  ASSERT_EQ(lots.size(), 3u);
  EXPECT_EQ(lots[0]["id"], third);
  EXPECT_EQ(lots[2]["id"], first);
  // Works on a copy, from which the id and the creation time are removed because they differ on
  // each run. What remains is compared as text, which also pins the order of the fields and the
  // nulls.
  Json row = lots[1];
  EXPECT_EQ(row["id"], second);
  row.erase("id");
  EXPECT_TRUE(row["created_at"].is_string());
  row.erase("created_at");
  EXPECT_EQ(row.dump(), R"({"part_id":"p","lot_number":" L-7 ","serial_number":"SN-9","qty":2.0,)"
                        R"("received_date":null,"expiry_date":"2025-01-01","status":"available",)"
                        R"("reference_type":"po_receipt","reference_id":"line-1"})");
  // The first lot was given no serial number and lists an empty text, not null.
  EXPECT_EQ(lots[2]["serial_number"], "");
  // An unknown part gives an empty list rather than an error.
  EXPECT_EQ(app.ok("list_lots_for_part", {{"partId", "other"}}), Json::array());
  EXPECT_EQ(
      app.err("list_lots_for_part", Json::object()),
      "invalid args `partId` for command `list_lots_for_part`: command list_lots_for_part missing required key partId");
}

TEST_F(Lots, ConsumingTakesFromTheLotUntilItIsEmpty) {
  std::string id = lot(3);
  EXPECT_EQ(app.err("consume_lot", {{"lotId", id}, {"qty", 5}}), "Cannot consume 5 — only 3 available");
  EXPECT_EQ(app.err("consume_lot", {{"lotId", id}, {"qty", 0}}), "qty must be positive");
  EXPECT_EQ(app.err("consume_lot", {{"lotId", "nope"}, {"qty", 1}}), "Lot not found");
  // The three refusals above must leave quantity and status untouched.
  EXPECT_EQ(state(id), "3.0|available|\n");

  // 3 - 1.25 = 1.75 is exact in binary, so this part of the test does not depend on the tolerance.
  EXPECT_EQ(app.ok("consume_lot", {{"lotId", id}, {"qty", 1.25}}), nullptr);
  EXPECT_EQ(state(id), "1.75|available|\n");
  app.ok("consume_lot", {{"lotId", id}, {"qty", 1.75}});
  EXPECT_EQ(state(id), "0.0|consumed|\n");
  EXPECT_EQ(app.err("consume_lot", {{"lotId", id}, {"qty", 1}}), "Lot is already fully consumed");

  // Pieces that add up to the lot empty it exactly, though 0.8 - 0.7 - 0.1 is not 0 in floating point.
  std::string pieces = lot(0.8);
  // This leaves 0.10000000000000009, and taking 0.1 from that leaves about 8e-17, which the
  // tolerance turns into 0 and "consumed".
  app.ok("consume_lot", {{"lotId", pieces}, {"qty", 0.7}});
  app.ok("consume_lot", {{"lotId", pieces}, {"qty", 0.1}});
  EXPECT_EQ(state(pieces), "0.0|consumed|\n");

  // Lots are records only: the part's stock and cost stay as they were, and nothing is posted.
  EXPECT_EQ(query_rows(app.db(), "SELECT qoh, avg_cost FROM parts"), "7.0|2.0|\n");
  EXPECT_EQ(query_rows(app.db(),
                       "SELECT (SELECT COUNT(*) FROM inventory_adjustments), "
                       "(SELECT COUNT(*) FROM journal_entries)"),
            "0|0|\n");
}

TEST_F(Lots, ReserveAndQuarantineFollowTheLifecycle) {
  const std::string not_available = "Lot not found or not in available status";
  const std::string not_quarantinable = "Lot not found or cannot be quarantined in current status";

  std::string reserved = lot(4);
  EXPECT_EQ(app.ok("reserve_lot", {{"lotId", reserved}}), nullptr);
  // Reserving is not repeatable: the lot is no longer 'available', so a second call is refused
  // rather than ignored.
  EXPECT_EQ(app.err("reserve_lot", {{"lotId", reserved}}), not_available);
  // Consuming part of a reserved lot keeps the reservation; a reserved lot can still be quarantined.
  app.ok("consume_lot", {{"lotId", reserved}, {"qty", 1}});
  EXPECT_EQ(state(reserved), "3.0|reserved|\n");
  EXPECT_EQ(app.ok("quarantine_lot", {{"lotId", reserved}}), nullptr);
  EXPECT_EQ(app.err("consume_lot", {{"lotId", reserved}, {"qty", 1}}), "Cannot consume a quarantined lot");
  // Quarantine is final here: the lot can be neither consumed, quarantined again nor reserved, and
  // it keeps its 3 units.
  EXPECT_EQ(app.err("quarantine_lot", {{"lotId", reserved}}), not_quarantinable);
  EXPECT_EQ(app.err("reserve_lot", {{"lotId", reserved}}), not_available);
  EXPECT_EQ(state(reserved), "3.0|quarantine|\n");

  // A consumed lot is refused with the same texts as an id that does not exist, because the update
  // matches no row in either case.
  std::string used = lot(1);
  app.ok("consume_lot", {{"lotId", used}, {"qty", 1}});
  EXPECT_EQ(app.err("quarantine_lot", {{"lotId", used}}), not_quarantinable);
  EXPECT_EQ(app.err("reserve_lot", {{"lotId", used}}), not_available);
  EXPECT_EQ(app.err("reserve_lot", {{"lotId", "nope"}}), not_available);
  EXPECT_EQ(app.err("quarantine_lot", {{"lotId", "nope"}}), not_quarantinable);

  // An expired lot (no operation sets it) can still be consumed.
  std::string expired = lot(2);
  // The status is written directly, as no command leads to it. Taking 0.5 of 2 must leave 1.5 and
  // keep 'expired'.
  app.db().exec("UPDATE lot_numbers SET status = 'expired' WHERE id = '" + expired + "'");
  app.ok("consume_lot", {{"lotId", expired}, {"qty", 0.5}});
  EXPECT_EQ(state(expired), "1.5|expired|\n");
}

}  // namespace plixa::test
