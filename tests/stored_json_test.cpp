// JSON the program reads back from its own tables, through the dispatcher on a real data folder: a value nested
// far deeper than anything the program writes (a damaged or foreign file) is refused with an error that names the
// record, and the program goes on answering.
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include <functional>

#include "core/access/users_fixture.h"
#include "core/board/event_store.h"
#include "core/sales/sales_fixture.h"

namespace plixa::test {
namespace {

const std::string kDeep = std::string(100000, '[') + std::string(100000, ']');
const std::string kTooDeep = "JSON nested deeper than 64 levels";

// One event row of aggregate `aggregate_id` holding `data`, checksummed as the program would.
struct PlantedEvent {
  std::string event_id, aggregate_type, aggregate_id, event_type, data;
};

// Inserts the row into the event store of `db`; returns how an error names it.
std::string plant(SQLite::Database& db, const PlantedEvent& e) {
  const std::string created_at = "2025-03-14T09:00:00+00:00";
  SQLite::Statement ins(db,
                        "INSERT INTO event_store (event_id, aggregate_type, aggregate_id, aggregate_sequence, "
                        "event_type, event_data, checksum, created_at) VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6, ?7)");
  ins.bind(1, e.event_id);
  ins.bind(2, e.aggregate_type);
  ins.bind(3, e.aggregate_id);
  ins.bind(4, e.event_type);
  ins.bind(5, e.data);
  ins.bind(6, compute_event_checksum(e.event_type, e.aggregate_id, e.data, created_at));
  ins.bind(7, created_at);
  ins.exec();
  return "stored event " + std::to_string(db.getLastInsertRowid()) + " (" + e.event_type + " " + e.event_id + ")";
}

}  // namespace

// A backup whose one purchase order was created with a payload nested 100,000 deep is refused whole, naming the
// table, before anything of it replaces the live data; the program answers the next command, and an order it
// writes itself reads and closes as always.
TEST(StoredJson, ADeepEventInABackupIsRefusedByItsRestore) {
  App app;
  Users users(app);
  const std::string backup = app.ok("backup_database").get<std::string>();
  {
    SQLite::Database file(backup, SQLite::OPEN_READWRITE);
    plant(file, {"e-deep", "PurchaseOrder", "po-deep", "PurchaseOrderCreated",
                 R"({"type":"PurchaseOrderCreated","po_id":"po-deep","po_number":"D-1","total":1.0,)"
                 R"("entry_date":"2025-03-01","memo":)" +
                     kDeep + "}"});
  }
  EXPECT_EQ(app.err("restore_database", {{"srcPath", backup}, {"sessionId", users.admin_session()}}),
            "Backup table event_store holds JSON the program cannot read: row 1 (event_data): " + kTooDeep);
  const std::string session = users.admin_session();
  EXPECT_EQ(app.err("close_po", {{"poId", "po-deep"}, {"sessionId", session}}), "Purchase order 'po-deep' not found");
  EXPECT_TRUE(app.ok("get_company", {{"sessionId", session}}).is_object());

  const std::string po =
      app.ok("create_po", {{"request", Json::array({"D-3", 3.0, "2025-03-03"})}, {"sessionId", session}})
          .get<std::string>();
  EXPECT_EQ(app.ok("close_po", {{"poId", po}, {"sessionId", session}}), nullptr);
}

// The other stored texts read back as JSON, each planted nested 100,000 deep: the command that reads it answers
// an error naming the row, changes nothing, and the program answers the next command.
TEST(StoredJson, EveryStoredJsonReaderRefusesADeepValueByName) {
  App app;
  SalesBook b(app);
  const std::string po =
      app.ok("create_po", {{"request", Json::array({"PO-1", 100, "2025-03-14"})}}).get<std::string>();
  const std::string line_event = plant(
      app.db(), {"e-line", "OrderLine", "line-deep", "OrderLineCreated",
                 R"({"type":"OrderLineCreated","line_id":"line-deep","po_id":")" + po + R"(","memo":)" + kDeep + "}"});
  const std::string recurring =
      app.ok("create_recurring_invoice",
             {{"input",
               {{"customer_id", "c-plain"},
                {"description", "Monthly support"},
                {"interval_days", 30},
                {"next_due_date", "2020-01-01"},
                {"lines", Json::array({{{"description", "Support"}, {"qty", 1}, {"unit_price", 100}}})}}}})
          .get<std::string>();
  b.sql("INSERT INTO mutation_receipts VALUES ('replayed', 'generate_due_invoices', '{}', '" + kDeep + "')");

  struct Case {
    const char* reader;
    std::function<void()> plant;
    const char* command;
    Json args;
    std::string message;
  };
  const Case cases[] = {
      {"order-line change",
       [] {},
       "move_order_line",
       {{"request", {{"line_id", "line-deep"}, {"to_station", "qc"}, {"moved_by", "ana"}}}},
       line_event + ": " + kTooDeep},
      {"order-line history", [] {}, "get_order_line_history", {{"lineId", "line-deep"}}, line_event + ": " + kTooDeep},
      {"mutation receipt",
       [] {},
       "generate_due_invoices",
       {{"requestKey", "replayed"}},
       "mutation receipt 'replayed': " + kTooDeep},
      {"recurring template lines",
       [&] { b.sql("UPDATE recurring_invoices SET lines_json = '" + kDeep + "' WHERE id = '" + recurring + "'"); },
       "generate_due_invoices",
       {{"requestKey", "fresh"}},
       "recurring invoice '" + recurring + "' lines: " + kTooDeep},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    c.plant();
    const std::string before = b.rows("SELECT COUNT(*) FROM invoices") + b.rows("SELECT COUNT(*) FROM event_store") +
                               b.rows("SELECT COUNT(*) FROM mutation_receipts");
    EXPECT_EQ(app.err(c.command, c.args), c.message);
    EXPECT_EQ(b.rows("SELECT COUNT(*) FROM invoices") + b.rows("SELECT COUNT(*) FROM event_store") +
                  b.rows("SELECT COUNT(*) FROM mutation_receipts"),
              before);
    EXPECT_TRUE(app.ok("get_company").is_object());
  }
}

}  // namespace plixa::test
