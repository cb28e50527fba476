// The configuration file: defaults, required sections and keys, kinds and ranges.
#include <gtest/gtest.h>

#include "core/platform/config.h"
#include "tests/support/test_support.h"

namespace plixa::test {

namespace {
// The four sections are separate strings so that a case can leave out or replace one of them. kApp
// ends inside [app], so a key appended straight after it still belongs to that table.
const std::string kApp = "[app]\ncompany_name = \"Acme\"\n";
const std::string kDb =
    "[database]\nwal_autocheckpoint = 1000\nbackup_after_writes = 100\ndisk_warn_mb = 500\ndisk_critical_mb = 100\n";
// The station leaves out `code`, has a negative order and carries a key the loader does not know;
// the transition has an empty target list.
const std::string kWf =
    "[workflow]\nstations = [{id = \"a\", label = \"A\", order = -1, category = \"production\", extra = 1}]\n"
    "transitions = [{from = \"a\", to = []}]\n";
const std::string kBackup = "[backup]\nhourly_retention = 24\ndaily_retention = 30\nwrite_interval = 100\n";
}  // namespace

TEST(Config, MissingFileGivesDefaultsAndCreatesNothing) {
  TempDir dir;
  AppConfig c = AppConfig::load(dir.path());
  EXPECT_EQ(c.app.company_name, "My Company");
  // ASSERT rather than EXPECT, because the next line indexes the list and must not run on a
  // shorter one.
  ASSERT_EQ(c.workflow.stations.size(), 6u);
  EXPECT_EQ(c.workflow.stations[4].label, "Quality Control");
  ASSERT_EQ(c.workflow.transitions.size(), 5u);
  EXPECT_TRUE(transition_allowed(c.workflow, "qc", "fabrication"));
  EXPECT_FALSE(transition_allowed(c.workflow, "shipping", "qc"));
  EXPECT_FALSE(fs::exists(dir.path() / "plixa-erp.toml"));
}

TEST(Config, ValidFileLoadsAndIgnoresUnknownKeys) {
  // Unknown names are tried at three levels: a key in [app], `extra` inside a station, and a whole
  // section [other].
  AppConfig c = AppConfig::parse(kApp + "unknown = true\n" + kDb + kWf + kBackup + "[other]\nx = 1\n");
  EXPECT_EQ(c.app.company_name, "Acme");
  ASSERT_EQ(c.workflow.stations.size(), 1u);
  EXPECT_EQ(c.workflow.stations[0].order, -1);
  EXPECT_FALSE(c.workflow.stations[0].code);
  EXPECT_TRUE(c.workflow.transitions[0].to.empty());
}

TEST(Config, ErrorsNameTheirCause) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  // Texts that lack several sections show which one is reported: the empty text names `app`, and
  // the text with only [app] names `database`.
  const Case cases[] = {
      {"empty file", "", "missing field `app`"},
      {"only app", kApp, "missing field `database`"},
      {"app without company", "[app]\ndata_dir = \"x\"\n" + kDb + kWf + kBackup, "missing field `company_name`"},
      {"workflow without transitions", kApp + kDb + "[workflow]\nstations = []\n" + kBackup,
       "missing field `transitions`"},
      {"negative retention",
       kApp + kDb + kWf + "[backup]\nhourly_retention = -1\ndaily_retention = 30\nwrite_interval = 1\n",
       "invalid value: integer `-1`, expected u32"},
      {"string for integer",
       kApp +
           "[database]\nwal_autocheckpoint = 1000\nbackup_after_writes = 100\ndisk_warn_mb = \"500\"\ndisk_critical_mb "
           "= 1\n" +
           kWf + kBackup,
       "invalid type: string \"500\", expected u64"},
      {"syntax", "[app\n", "TOML parse error at line 1"},
      // The reader refuses a value nested past its own bound before it could exhaust the stack.
      {"arrays nested 100,000 deep", kApp + "deep = " + std::string(100000, '[') + std::string(100000, ']') + "\n",
       "maximum nested value depth"},
  };
  for (const auto& c : cases) {
    try {
      AppConfig::parse(c.text);
      // Reached only when the parse succeeds; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const Error& e) {
      std::string m = e.what();
      EXPECT_NE(m.find(c.message), std::string::npos) << c.what << ": " << m;
      // rfind from position 0 matches only at the very start, so missing fields must carry the
      // same prefix as syntax errors.
      EXPECT_EQ(m.rfind("TOML parse error at line ", 0), 0u) << c.what << ": " << m;
    }
  }
}

}  // namespace plixa::test
