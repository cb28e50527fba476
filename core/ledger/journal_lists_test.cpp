// Browsing the journal: the list with its date bounds, order and limit, and one entry with its lines.
#include <gtest/gtest.h>

#include "core/ledger/journal_lists.h"
#include "core/ledger/ledger_fixture.h"

namespace plixa::test {

namespace {
// Posts a balanced two-line entry, debit 1010 and credit 4100, and returns its id. Tests that look
// only at dates leave the amount at its default.
std::string post(App& app, const std::string& date, double amount = 5) {
  return create_journal_entry(app.db(), date, "e " + date, std::string("test"), std::string("t"),
                              {dr("acc-1010", amount), cr("acc-4100", amount)})
      .id;
}

// Keeps the order in which the command listed the entries, so one comparison checks both the
// filter and the sorting.
std::vector<std::string> listed_dates(App& app, const Json& args) {
  std::vector<std::string> out;
  for (const Json& e : app.ok("list_journal_entries", args)) out.push_back(e["entry_date"]);
  return out;
}
}  // namespace

TEST(LedgerJournalList, DateBoundsAreInclusiveTextComparisons) {
  App app;
  // Posted oldest first, so the newest-first order expected below has to come from the query.
  for (const char* d : {"2026-01-31", "2026-02-01", "2026-02-15", "2026-03-01"}) post(app, d);
  using V = std::vector<std::string>;
  // A null bound acts like a missing one, but an empty string is a real bound: no date is smaller
  // than "", so an empty `from` lists everything and an empty `to` lists nothing. A `from` later
  // than `to` gives an empty list, not an error.
  struct Case {
    Json args;
    V dates;
  } cases[] = {
      {Json::object(), {"2026-03-01", "2026-02-15", "2026-02-01", "2026-01-31"}},
      {{{"from", nullptr}, {"to", nullptr}}, {"2026-03-01", "2026-02-15", "2026-02-01", "2026-01-31"}},
      {{{"from", "2026-02-01"}}, {"2026-03-01", "2026-02-15", "2026-02-01"}},
      {{{"to", "2026-02-15"}}, {"2026-02-15", "2026-02-01", "2026-01-31"}},
      {{{"from", "2026-02-01"}, {"to", "2026-02-15"}}, {"2026-02-15", "2026-02-01"}},
      {{{"from", "2026-03-01"}, {"to", "2026-02-01"}}, {}},
      {{{"from", ""}}, {"2026-03-01", "2026-02-15", "2026-02-01", "2026-01-31"}},
      {{{"to", ""}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(listed_dates(app, c.args), c.dates) << c.args.dump();
  // A number is refused as an argument and not converted to text.
  EXPECT_EQ(app.err("list_journal_entries", {{"from", 20260101}}),
            "invalid args `from` for command `list_journal_entries`: invalid type: integer `20260101`, expected a "
            "string");
}

TEST(LedgerJournalList, SummaryRowsCarryTheirDebitTotalsInKeyOrder) {
  App app;
  PinnedClock clock(fixed_time(0));
  // The two debits add up to 10.25 + 0.5 = 10.75; counting the credit too would give 21.5. These
  // amounts are exact in binary, so the total can be compared with plain equality.
  Json id =
      app.ok("create_manual_je",
             {{"entryDate", "2026-03-05"},
              {"description", "Split"},
              {"lines", {je_line("acc-6100", 10.25, 0), je_line("acc-6200", 0.5, 0), je_line("acc-1010", 0, 10.75)}}});
  // A header without lines (as a partial import might leave) and without a source type.
  app.db().exec(
      "INSERT INTO journal_entries (id, entry_number, entry_date, description, created_at) "
      "VALUES ('bare', 'JE-0001', '2026-03-04', 'bare', '2026-03-04 08:00:00')");

  Json list = app.ok("list_journal_entries");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], id);
  EXPECT_EQ(list[0]["source_type"], "manual");
  EXPECT_EQ(list[0]["total_debits"], 10.75);
  // Comparing the dumped text also checks the key order, the explicit null and that a total
  // without lines is 0.0.
  EXPECT_EQ(dump_json(list[1]),
            R"({"id":"bare","entry_number":"JE-0001","entry_date":"2026-03-04","description":"bare",)"
            R"("source_type":null,"total_debits":0.0,"created_at":"2026-03-04 08:00:00"})");

  Json bare = app.ok("get_journal_entry_detail", {{"id", "bare"}});
  EXPECT_EQ(dump_json(bare), R"({"id":"bare","entry_number":"JE-0001","entry_date":"2026-03-04","description":"bare",)"
                             R"("source_type":null,"source_id":null,"lines":[]})");
}

TEST(LedgerJournalList, DetailListsLinesInPostingOrderWithTheirAccounts) {
  App app;
  // The credit is given first and must stay first, so the order is that of the input and not
  // debits before credits.
  PostedEntry e = create_journal_entry(app.db(), "2026-03-05", "Rent", std::string("vendor_bill"), std::string("vb-7"),
                                       {cr("acc-2100", 1200), JeLineInput{"acc-6100", 1200, 0, "March"}});
  EXPECT_EQ(dump_json(app.ok("get_journal_entry_detail", {{"id", e.id}})),
            R"({"id":")" + e.id +
                R"(","entry_number":"JE-1001","entry_date":"2026-03-05","description":"Rent",)"
                R"("source_type":"vendor_bill","source_id":"vb-7","lines":[)"
                R"({"account_number":"2100","account_name":"Accounts Payable","debit":0.0,"credit":1200.0,)"
                R"("description":null},)"
                R"({"account_number":"6100","account_name":"Rent Expense","debit":1200.0,"credit":0.0,)"
                R"("description":"March"}]})");

  EXPECT_EQ(app.err("get_journal_entry_detail", {{"id", "no-such"}}), "Query returned no rows");
  EXPECT_EQ(app.err("get_journal_entry_detail", {{"id", nullptr}}),
            "invalid args `id` for command `get_journal_entry_detail`: invalid type: null, expected a string");
}

TEST(LedgerJournalList, OneDayIsOrderedByNumberAsTextAndTheListStopsAt500) {
  App app;
  // The next two entries get the numbers JE-9999 and JE-10000, where text order and numeric order
  // differ.
  app.db().exec("UPDATE number_sequences SET next_number = 9999 WHERE entity_type = 'journal_entry'");
  post(app, "2026-05-01");
  post(app, "2026-05-01");
  Json day = app.ok("list_journal_entries", {{"from", "2026-05-01"}});
  ASSERT_EQ(day.size(), 2u);
  // At the first differing character '9' is greater than '1', so descending text order puts
  // JE-9999 ahead of the higher number.
  EXPECT_EQ(day[0]["entry_number"], "JE-9999");
  EXPECT_EQ(day[1]["entry_number"], "JE-10000");

  // Two entries from May, this one and 499 from 2021 make 502. The limit drops two, and the oldest
  // must be one of them.
  std::string oldest = post(app, "2020-01-01");
  for (int i = 0; i < 499; ++i) post(app, "2021-01-01");
  Json all = app.ok("list_journal_entries");
  ASSERT_EQ(all.size(), 500u);
  for (const Json& e : all) EXPECT_NE(e["id"], oldest);
}

TEST(LedgerJournalList, ExportRowsSkipRowsOfTheWrongType) {
  App app;
  post(app, "2026-03-05", 12.5);
  // The second half of the union adds a row whose date is the integer 5, which the text reader
  // refuses. The total is a constant, since only column types matter here.
  SQLite::Statement st(app.db(),
                       "SELECT entry_number, entry_date, description, source_type, 12.5 FROM journal_entries "
                       "UNION ALL SELECT 'JE-X', 5, 'bad date type', NULL, 1.0");
  auto rows = read_journal_export_rows(st);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].entry_number, "JE-1001");
  EXPECT_EQ(rows[0].source_type, "test");
  EXPECT_EQ(rows[0].total_debits, 12.5);
}

}  // namespace plixa::test
