// Export folders and the one-time move of flat exports.
#include <gtest/gtest.h>

#include "core/platform/paths.h"
#include "tests/support/test_support.h"

namespace plixa::test {

// Pins the file name rules one row at a time; nullopt marks a name that must be left unplaced.
TEST(Paths, ClassifiesLegacyExportNames) {
  struct Case {
    const char* name;
    std::optional<ExportKind> kind;
  };
  // Near misses sit beside matches: INV-1001.PDF is placed despite its capital extension while
  // Invoice-1001.pdf is not, and q_17.pdf is a quote while quotes_2024.csv is nothing. The last
  // three rows cover very short names and the empty one.
  const Case cases[] = {
      {"INV-1001.PDF", ExportKind::InvoicePdf},
      {"Invoice-1001.pdf", std::nullopt},
      {"sales_orders_2024-01-05.csv", ExportKind::SalesOrderExport},
      {"so-1001.pdf", ExportKind::SalesOrderPdf},
      {"backup_2024.db", ExportKind::Backup},
      {"data.db", std::nullopt},
      {"Packing_Slip_SO-1001.pdf", ExportKind::PackingSlipPdf},
      {"journal_entries_2024.csv", ExportKind::AccountingExport},
      {"export.iif", ExportKind::AccountingExport},
      {"q_17.pdf", ExportKind::QuotePdf},
      {"quotes_2024.csv", std::nullopt},
      {"boms_x.csv", ExportKind::BomExport},
      {"ab", std::nullopt},
      {"pdf", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_legacy_export(c.name), c.kind) << c.name;
}

TEST(Paths, MovesFlatExportsOnceAndKeepsWhatItCannotPlace) {
  TempDir dir;
  fs::path ex = dir.path() / "exports";
  write_text(ex / "INV-1001.PDF", "pdf");
  write_text(ex / "customers_2024.csv", "new");
  write_text(ex / "notes.txt", "x");
  write_text(ex / "vendors_1.csv", "from exports");
  write_text(dir.path() / "vendors" / "vendors_1.csv", "already there");
  fs::create_directories(ex / "sub");

  auto r = migrate_flat_exports(dir.path());
  ASSERT_TRUE(r);
  // The invoice and the customer list.
  EXPECT_EQ(r->moved, 2);
  // notes.txt matches no kind, and vendors_1.csv finds its name taken in the target folder. The
  // folder "sub" adds to neither count.
  EXPECT_EQ(r->skipped, 2);
  EXPECT_EQ(read_text(dir.path() / "invoices" / "INV-1001.PDF"), "pdf");
  EXPECT_EQ(read_text(dir.path() / "customers" / "customers_2024.csv"), "new");
  // A name clash must neither overwrite the target nor lose the source, which stays in "exports".
  EXPECT_EQ(read_text(dir.path() / "vendors" / "vendors_1.csv"), "already there");
  EXPECT_TRUE(fs::exists(ex / "vendors_1.csv"));
  EXPECT_TRUE(fs::exists(ex / "notes.txt"));

  // Once everything placeable is gone and the folder is empty, it is removed.
  fs::remove(ex / "vendors_1.csv");
  fs::remove(ex / "notes.txt");
  fs::remove(ex / "sub");
  r = migrate_flat_exports(dir.path());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->moved + r->skipped, 0);
  EXPECT_FALSE(fs::exists(ex));
}

TEST(Paths, ExportFolderCreatesBaseAndNestedKinds) {
  TempDir dir;
  auto f = export_folder(dir.path() / "new-base", ExportKind::BackupAuto);
  ASSERT_TRUE(f);
  EXPECT_EQ(*f, dir.path() / "new-base" / "backups" / "auto");
  EXPECT_TRUE(fs::is_directory(*f));
  // A regular file stands where the base folder should be, so creating the folder has to fail and
  // give a reason.
  write_text(dir.path() / "blocker", "file");
  std::string error;
  EXPECT_FALSE(export_folder(dir.path() / "blocker", ExportKind::Misc, &error));
  EXPECT_FALSE(error.empty());
}

TEST(Paths, PathsMustStayInsideTheirFolder) {
  TempDir dir;
  write_text(dir.path() / "a" / "f.txt", "x");
  EXPECT_TRUE(path_is_inside(dir.path() / "a" / "f.txt", dir.path() / "a"));
  // As plain text this path starts with the folder's name; only resolving ".." shows that it
  // leaves "a".
  EXPECT_FALSE(path_is_inside(dir.path() / "a" / ".." / "f.txt", dir.path() / "a"));
  EXPECT_FALSE(path_is_inside("/etc/passwd", dir.path()));
  EXPECT_EQ(safe_file_name("../../etc/passwd"), "passwd");
  // The backslash counts as a separator too, whatever the platform's own path rules are.
  EXPECT_EQ(safe_file_name("C:\\x\\report.pdf"), "report.pdf");
  EXPECT_EQ(safe_file_name(".."), "");
  // A NUL byte cannot smuggle a parent-folder name past the check.
  EXPECT_EQ(safe_file_name(std::string("x/.\0.", 5)), "");
  // The explicit length of 7 keeps the NUL in the input; it is dropped and the rest of the name
  // survives.
  EXPECT_EQ(safe_file_name(std::string("a\0b.pdf", 7)), "ab.pdf");
}

}  // namespace plixa::test
