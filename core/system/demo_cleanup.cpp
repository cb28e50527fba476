/*
 * Undoes a demo tour's records in a business database while leaving the ledger's history in place.
 * Registration notes a record in demo_tour_records, and the clean-up first refuses a given id that
 * exists without such a note. It then gathers the journal entries tied to the ids, posts a
 * reversing entry for each, deletes the records and drops their notes, all under one savepoint.
 * Gathering has to come before deletion, because payments, production reports, order lines and
 * stock movements are found through rows that the deletion removes.
 */
#include "core/system/demo_cleanup.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>

#include <array>
#include <map>
#include <vector>

#include "core/ledger/posting.h"
#include "core/platform/savepoint.h"
#include "core/util/error.h"

namespace plixa {
namespace {

// Stored as the source_type of each reversing entry, and also the value the searches below
// exclude, so a later run does not mirror a mirror.
constexpr const char kCleanupSource[] = "demo_cleanup";
constexpr const char kCleanupDescription[] = "Demo clean-up";

struct DemoKind {
  const char* kind;
  const char* table;
};

// given_records uses these same spellings, and cleanup_demo dereferences find_kind's result
// directly, so a kind added there needs a row here too.
constexpr std::array kKinds{
    DemoKind{"vendor", "vendors"},
    DemoKind{"part", "parts"},
    DemoKind{"bom", "boms"},
    DemoKind{"native_po", "native_purchase_orders"},
    DemoKind{"customer", "customers"},
    DemoKind{"quote", "quotes"},
    DemoKind{"sales_order", "sales_orders"},
    DemoKind{"invoice", "invoices"},
    DemoKind{"work_order", "work_orders"},
};

const DemoKind* find_kind(const std::string& kind) {
  for (const auto& k : kKinds)
    if (kind == k.kind) return &k;
  return nullptr;
}

bool record_exists(SQLite::Database& db, const DemoKind& k, const std::string& id) {
  // The table name comes from the fixed list above, never from the caller.
  SQLite::Statement st(db, fmt::format("SELECT 1 FROM {} WHERE id = ?1", k.table));
  st.bind(1, id);
  return st.executeStep();
}

bool is_registered(SQLite::Database& db, const char* kind, const std::string& id) {
  SQLite::Statement st(db, "SELECT 1 FROM demo_tour_records WHERE entity_type = ?1 AND entity_id = ?2");
  st.bind(1, kind);
  st.bind(2, id);
  return st.executeStep();
}

// Each given id with the kind it must have been registered under.
std::vector<std::pair<const char*, std::string>> given_records(const DemoCleanupInput& in) {
  // The three part ids share the kind "part". The kind pointers refer to string literals, so they
  // stay valid after this returns.
  std::vector<std::pair<const char*, std::string>> out;
  auto add = [&](const char* kind, const std::optional<std::string>& id) {
    if (id) out.emplace_back(kind, *id);
  };
  add("vendor", in.vendor_id);
  add("part", in.rod_id);
  add("part", in.cap_id);
  add("part", in.actuator_id);
  add("bom", in.bom_id);
  add("native_po", in.po_id);
  add("customer", in.customer_id);
  add("quote", in.quote_id);
  add("sales_order", in.so_id);
  add("invoice", in.invoice_id);
  add("work_order", in.wo_id);
  return out;
}

std::vector<std::string> part_ids(const DemoCleanupInput& in) {
  std::vector<std::string> out;
  // Walks pointers to the optionals, so `*id` asks whether an id is present and `**id` reads it.
  for (const auto* id : {&in.rod_id, &in.cap_id, &in.actuator_id})
    if (*id) out.push_back(**id);
  return out;
}

std::vector<std::string> column_of(SQLite::Database& db, const char* sql, const std::string& id) {
  SQLite::Statement st(db, sql);
  st.bind(1, id);
  std::vector<std::string> out;
  while (st.executeStep()) out.push_back(st.getColumn(0).getString());
  return out;
}

// Journal entries (by posting order) whose source is one of the tour's records or a row that belongs to one.
using EntriesByPosting = std::map<int64_t, std::string>;

// Each query passed in must return rowid, then id, and must use both ?1 and ?2, since binding a
// parameter the SQL lacks throws. emplace ignores a rowid already in the map, so an entry reached
// by two routes is mirrored once.
void add_entries(SQLite::Database& db, EntriesByPosting& out, const char* sql, const std::string& id) {
  SQLite::Statement st(db, sql);
  st.bind(1, id);
  st.bind(2, kCleanupSource);
  while (st.executeStep()) out.emplace(st.getColumn(0).getInt64(), st.getColumn(1).getString());
}

constexpr const char kBySource[] = "SELECT rowid, id FROM journal_entries WHERE source_id = ?1 AND source_type <> ?2";

EntriesByPosting entries_to_mirror(SQLite::Database& db, const DemoCleanupInput& in) {
  std::vector<std::string> sources;
  auto add_all = [&](const std::vector<std::string>& ids) { sources.insert(sources.end(), ids.begin(), ids.end()); };
  EntriesByPosting out;
  // Payments and credit applications post under their own ids, so those ids are collected beside
  // the invoice's.
  if (in.invoice_id) {
    sources.push_back(*in.invoice_id);
    add_all(column_of(db, "SELECT id FROM invoice_payments WHERE invoice_id = ?1", *in.invoice_id));
    add_all(column_of(db, "SELECT id FROM credit_applications WHERE invoice_id = ?1", *in.invoice_id));
  }
  if (in.wo_id) {
    auto reports = column_of(db, "SELECT id FROM production_reports WHERE wo_id = ?1", *in.wo_id);
    for (const auto& r : reports) add_all(column_of(db, "SELECT id FROM rework_dispositions WHERE report_id = ?1", r));
    add_all(reports);
  }
  // The range picks out ids that begin with the line id and '@', because 'A' directly follows '@'
  // in byte order. For line "L1" it accepts "L1@450" but not "L1A" or "L10@450"; the equality adds
  // a source that is the bare line id.
  if (in.po_id) {
    // A receipt is posted per line as "{line id}@{value}", a correction as "{line id}@correction-{id}".
    for (const auto& line : column_of(db, "SELECT id FROM native_po_lines WHERE po_id = ?1", *in.po_id))
      add_entries(db, out,
                  "SELECT rowid, id FROM journal_entries WHERE (source_id = ?1 OR (source_id >= ?1 || '@' AND "
                  "source_id < ?1 || 'A')) AND source_type <> ?2",
                  line);
  }
  // The adjustments chosen here must match those delete_records removes. A movement deleted
  // without being selected here would leave its ledger effect standing.
  for (const auto& part : part_ids(in)) {
    add_all(
        column_of(db, "SELECT id FROM inventory_adjustments WHERE part_id = ?1 OR production_output_id = ?1", part));
    // Opening values and cost corrections are posted under an id of their own, with the part on each line.
    add_entries(db, out,
                "SELECT DISTINCT j.rowid, j.id FROM journal_entries j "
                "JOIN journal_entry_lines l ON l.journal_entry_id = j.id "
                "WHERE l.description = ?1 AND j.source_type IN ('opening_inventory', 'inventory_revaluation') "
                "AND j.source_type <> ?2",
                part);
  }
  for (const auto& s : sources) add_entries(db, out, kBySource, s);
  return out;
}

// Posts the mirror of one entry under (demo_cleanup, entry id), unless an earlier clean-up already did.
void mirror_entry(SQLite::Database& db, const std::string& entry_id) {
  SQLite::Statement done(db, "SELECT 1 FROM journal_entries WHERE source_type = ?1 AND source_id = ?2");
  done.bind(1, kCleanupSource);
  done.bind(2, entry_id);
  // This matters on a repeated run: the invoice row is gone by then, but its entries are still
  // found by the invoice id, and reversing them twice would unbalance the accounts.
  if (done.executeStep()) return;
  SQLite::Statement st(db,
                       "SELECT account_id, credit - debit FROM journal_entry_lines WHERE journal_entry_id = ?1 "
                       "ORDER BY sort_order");
  st.bind(1, entry_id);
  // Each amount is the line's credit less its debit: a line with debit 1000 gives -1000, and one
  // with credit 1000 gives 1000. The original entry stays unchanged and the two cancel out.
  std::vector<AccountAmount> amounts;
  while (st.executeStep()) amounts.push_back(AccountAmount{st.getColumn(0).getString(), st.getColumn(1).getDouble()});
  post_balanced_entry(db, kCleanupSource, entry_id, kCleanupDescription, amounts);
}

void run(SQLite::Database& db, const char* sql, const std::string& id) {
  SQLite::Statement st(db, sql);
  st.bind(1, id);
  st.exec();
}

// Children go before the rows they are found through or refer to. Absent ids skip their block, and
// an id without a row deletes nothing.
void delete_records(SQLite::Database& db, const DemoCleanupInput& in) {
  if (in.wo_id) {
    run(db, "DELETE FROM rework_dispositions WHERE report_id IN (SELECT id FROM production_reports WHERE wo_id = ?1)",
        *in.wo_id);
    run(db, "DELETE FROM production_reports WHERE wo_id = ?1", *in.wo_id);
    run(db, "DELETE FROM work_orders WHERE id = ?1", *in.wo_id);
  }
  if (in.invoice_id) {
    run(db, "DELETE FROM credit_applications WHERE invoice_id = ?1", *in.invoice_id);
    run(db, "DELETE FROM invoice_payments WHERE invoice_id = ?1", *in.invoice_id);
    run(db, "DELETE FROM invoices WHERE id = ?1", *in.invoice_id);
  }
  if (in.quote_id) run(db, "DELETE FROM quotes WHERE id = ?1", *in.quote_id);
  if (in.so_id) run(db, "DELETE FROM sales_orders WHERE id = ?1", *in.so_id);
  if (in.po_id) {
    // The corrections are found through the order's lines, so this has to run while those lines
    // still exist.
    run(db, "DELETE FROM receipt_corrections WHERE line_id IN (SELECT id FROM native_po_lines WHERE po_id = ?1)",
        *in.po_id);
    run(db, "DELETE FROM native_purchase_orders WHERE id = ?1", *in.po_id);
  }
  const auto parts = part_ids(in);
  for (const auto& p : parts) {
    // One movement can name a tour part either as the part moved or as the production output,
    // hence both columns.
    run(db, "DELETE FROM inventory_adjustments WHERE part_id = ?1 OR production_output_id = ?1", p);
    run(db, "DELETE FROM lot_numbers WHERE part_id = ?1", p);
  }
  // The bill of materials names the parts as output and components, so it goes before them.
  if (in.bom_id) run(db, "DELETE FROM boms WHERE id = ?1", *in.bom_id);
  for (const auto& p : parts) run(db, "DELETE FROM parts WHERE id = ?1", p);
  if (in.customer_id) run(db, "DELETE FROM customers WHERE id = ?1", *in.customer_id);
  if (in.vendor_id) run(db, "DELETE FROM vendors WHERE id = ?1", *in.vendor_id);
}

}  // namespace

void register_demo_record(SQLite::Database& db, const std::string& kind, const std::string& id) {
  const DemoKind* k = find_kind(kind);
  if (!k) throw Error("Unknown demo record kind: " + kind);
  // The record must already exist, so a tour command has to succeed before its result is
  // registered.
  if (!record_exists(db, *k, id)) throw Error(fmt::format("Demo record not found: {} {}", kind, id));
  SQLite::Statement st(db, "INSERT OR IGNORE INTO demo_tour_records (entity_type, entity_id) VALUES (?1, ?2)");
  st.bind(1, k->kind);
  st.bind(2, id);
  st.exec();
}

void cleanup_demo(SQLite::Database& db, const DemoCleanupInput& input) {
  const auto given = given_records(input);
  for (const auto& [kind, id] : given) {
    // The check covers the whole input before the first write. An id without a row passes, which
    // lets a second run with the same ids succeed. find_kind cannot return null here, as
    // given_records supplies only listed kinds.
    if (record_exists(db, *find_kind(kind), id) && !is_registered(db, kind, id))
      throw Error(fmt::format("Demo clean-up refused: {} {} was not created by the demo tour", kind, id));
  }
  SavepointGuard sp(db);
  // The map is complete before the first mirror is posted, so new entries do not join the loop.
  // Mirrors come before deletions, so a locked month stops the run while the records are still
  // there.
  for (const auto& [order, entry_id] : entries_to_mirror(db, input)) mirror_entry(db, entry_id);
  delete_records(db, input);
  for (const auto& [kind, id] : given) {
    SQLite::Statement st(db, "DELETE FROM demo_tour_records WHERE entity_type = ?1 AND entity_id = ?2");
    st.bind(1, kind);
    st.bind(2, id);
    st.exec();
  }
  // Leaving by an exception before this point rolls back the mirrors, the deletions and the
  // dropped registrations together.
  sp.commit();
}

}  // namespace plixa
