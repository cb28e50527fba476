// The QuickBooks IIF text of the ledger.
#include <gtest/gtest.h>

#include "core/ledger/iif_export.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {
// The export writes these three lines between the vendor list and the first transaction, even when
// there are no entries, so the expected texts below are built around them.
const char* kHeaders =
    "!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\n"
    "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\n"
    "!ENDTRNS\n";
}

TEST(Iif, WritesListsAndEachEntryAsOneGeneralJournalTransaction) {
  App app;
  // Entries are inserted out of date order and je1's lines against their sort_order, so only the
  // queries' sorting can give the expected text. The update also deactivates acc-4100, which je2
  // still posts to. Customer c1 has a line feed and a tab in the address, c2 has NULL in the
  // optional columns, c3 is inactive, and je3 has no lines.
  app.db().exec(R"sql(
UPDATE accounts SET is_active = 0 WHERE id NOT IN ('acc-1010', 'acc-2100', 'acc-3100', 'acc-6100');
INSERT INTO customers (id, customer_number, name, address, phone, email, is_active) VALUES
  ('c1', 'C-1', 'Zed Co', '1 Main St' || char(10) || 'Springfield' || char(9) || 'IL', '555', 'z@x', 1),
  ('c2', 'C-2', 'Able', NULL, NULL, NULL, 1),
  ('c3', 'C-3', 'Gone', NULL, NULL, NULL, 0);
INSERT INTO vendors (id, vendor_code, name, address, phone, email) VALUES ('v1', 'V-1', 'Bolts', NULL, '1', NULL);
INSERT INTO journal_entries (id, entry_number, entry_date, description) VALUES
  ('je2', 'JE-2', '2025-03-08', 'Sale'),
  ('je1', 'JE-1', '2025-03-07', 'Owner investment'),
  ('je3', 'JE-3', '2025-03-09', 'No lines');
INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, description, sort_order) VALUES
  ('a2', 'je1', 'acc-3100', 0, 5000, NULL, 1),
  ('a1', 'je1', 'acc-1010', 5000, 0, NULL, 0),
  ('b1', 'je2', 'acc-4100', 0, 0.125, NULL, 0),
  ('b2', 'je2', 'acc-1010', 0.125, 0, 'own memo', 1),
  ('b3', 'je2', 'acc-1010', 0, 0, '', 2);
)sql");
  // Able precedes Zed Co because the lists are sorted by name, and Gone is left out as inactive.
  // 0.125 is exact in binary, so it is a true tie between 0.12 and 0.13. The last line of je2 has
  // an empty description, not NULL, so its memo stays empty instead of becoming "Sale". je3 leaves
  // no trace, not even an ENDTRNS.
  EXPECT_EQ(build_quickbooks_iif(app.db()),
            std::string("!ACCNT\tNAME\tACCNTTYPE\tDESC\n"
                        "ACCNT\t1010 Cash\tBANK\tCash and cash equivalents\n"
                        "ACCNT\t2100 Accounts Payable\tOLIABIL\tAmounts owed to vendors\n"
                        "ACCNT\t3100 Owner Equity\tEQUITY\tOwner investment\n"
                        "ACCNT\t6100 Rent Expense\tEXP\t\n"
                        "!CUST\tNAME\tBADDR1\tPHONE1\tEMAIL\n"
                        "CUST\tAble\t\t\t\n"
                        "CUST\tZed Co\t1 Main St Springfield IL\t555\tz@x\n"
                        "!VEND\tNAME\tBADDR1\tPHONE1\tEMAIL\n"
                        "VEND\tBolts\t\t1\t\n") +
                kHeaders +
                "TRNS\tGENERAL JOURNAL\t2025/03/07\t1010 Cash\t\t5000.00\tOwner investment\n"
                "SPL\tGENERAL JOURNAL\t2025/03/07\t3100 Owner Equity\t\t-5000.00\tOwner investment\n"
                "ENDTRNS\n"
                // A credit first is negative; a deactivated account is still named; 0.125 goes to the even digit.
                "TRNS\tGENERAL JOURNAL\t2025/03/08\t4100 Sales Revenue\t\t-0.12\tSale\n"
                "SPL\tGENERAL JOURNAL\t2025/03/08\t1010 Cash\t\t0.12\town memo\n"
                "SPL\tGENERAL JOURNAL\t2025/03/08\t1010 Cash\t\t0.00\t\n"
                "ENDTRNS\n");
}

TEST(Iif, ANewDatabaseHasTheChartOfAccountsAndEmptyLists) {
  App app;
  std::string text = build_quickbooks_iif(app.db());
  // A reverse search limited to position 0 can match only at the very start, so a result of 0
  // means the text begins with these two lines.
  EXPECT_EQ(text.rfind("!ACCNT\tNAME\tACCNTTYPE\tDESC\nACCNT\t1010 Cash\tBANK\tCash and cash equivalents\n", 0), 0u);
  // COGS and INC are the two account types missing from the account list of the test above.
  EXPECT_NE(text.find("ACCNT\t5100 COGS - Materials\tCOGS\tCost of materials sold\n"), std::string::npos);
  EXPECT_NE(text.find("ACCNT\t4100 Sales Revenue\tINC\tRevenue from product sales\n"), std::string::npos);
  // Without customers, vendors or entries the text ends in bare headers. Comparing only the tail
  // keeps the test independent of the full chart of accounts.
  std::string tail = std::string("!CUST\tNAME\tBADDR1\tPHONE1\tEMAIL\n!VEND\tNAME\tBADDR1\tPHONE1\tEMAIL\n") + kHeaders;
  // Stops the test here if the text is too short; otherwise the unsigned subtraction below would
  // wrap around and substr would throw.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// Tabs, carriage returns and line feeds anywhere in stored text become spaces: every record stays one line with
// its own number of fields, so no stored text can add a record of its own.
TEST(Iif, StoredLineBreaksAndTabsNeverAddFieldsOrRecords) {
  App app;
  // Breaks are planted in an account, a vendor, an entry description and a line memo. Several are
  // followed by a record tag such as VEND or TRNS, which would begin a record if the break
  // survived.
  app.db().exec(R"sql(
UPDATE accounts SET is_active = 0 WHERE id NOT IN ('acc-1010', 'acc-4100');
UPDATE accounts SET name = 'Cash' || char(13) || char(10) || 'ACCNT' || char(9) || 'Fake',
  description = 'a' || char(13) || 'b' WHERE id = 'acc-1010';
INSERT INTO vendors (id, vendor_code, name, address, phone, email)
  VALUES ('v1', 'V-1', 'Bolts' || char(13), NULL, NULL, 'x@y' || char(10) || 'VEND' || char(9) || 'Evil');
INSERT INTO journal_entries (id, entry_number, entry_date, description)
  VALUES ('je1', 'JE-1', '2025-03-07', 'Sale' || char(13) || char(10) || 'TRNS' || char(9) || 'forged');
INSERT INTO journal_entry_lines (id, journal_entry_id, account_id, debit, credit, description, sort_order) VALUES
  ('a1', 'je1', 'acc-1010', 10, 0, NULL, 0),
  ('a2', 'je1', 'acc-4100', 0, 10, 'memo' || char(13) || 'ENDTRNS', 1);
)sql");
  // "Cash", CR, LF, "ACCNT" comes out with two spaces, one per replaced character, and "Bolts"
  // keeps a trailing space because nothing is trimmed. The first line has no memo of its own, so
  // it shows that the borrowed entry description is cleaned as well.
  EXPECT_EQ(build_quickbooks_iif(app.db()),
            std::string("!ACCNT\tNAME\tACCNTTYPE\tDESC\n"
                        "ACCNT\t1010 Cash  ACCNT Fake\tBANK\ta b\n"
                        "ACCNT\t4100 Sales Revenue\tINC\tRevenue from product sales\n"
                        "!CUST\tNAME\tBADDR1\tPHONE1\tEMAIL\n"
                        "!VEND\tNAME\tBADDR1\tPHONE1\tEMAIL\n"
                        "VEND\tBolts \t\t\tx@y VEND Evil\n") +
                kHeaders +
                "TRNS\tGENERAL JOURNAL\t2025/03/07\t1010 Cash  ACCNT Fake\t\t10.00\tSale  TRNS forged\n"
                "SPL\tGENERAL JOURNAL\t2025/03/07\t4100 Sales Revenue\t\t-10.00\tmemo ENDTRNS\n"
                "ENDTRNS\n");
}

}  // namespace plixa::test
