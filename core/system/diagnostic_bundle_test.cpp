// The diagnostic bundle as support receives it: the ZIP file's entries, their form, the recent log files
// chosen from the log folder, and that no secret of the installation leaves in it.
#include <SQLiteCpp/Statement.h>
#include <zip.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "tests/support/local_time.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/test_support.h"

namespace plixa::test {
namespace {

struct Entry {
  std::string bytes;
  uint16_t dos_date = 0, dos_time = 0;
  uint32_t unix_mode = 0;
  uint16_t method = 0;
};

// Entry name to contents and form, in archive order.
std::vector<std::pair<std::string, Entry>> unzip(const std::string& path) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
  EXPECT_NE(z, nullptr) << path;
  std::vector<std::pair<std::string, Entry>> out;
  if (z == nullptr) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, i, 0, &st);
    Entry e;
    e.method = st.comp_method;
    e.bytes.resize(st.size);
    zip_file_t* f = zip_fopen_index(z, i, 0);
    if (st.size > 0) zip_fread(f, e.bytes.data(), st.size);
    zip_fclose(f);
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(z, i, 0, &opsys, &attributes);
    e.unix_mode = attributes >> 16;
    out.emplace_back(st.name, std::move(e));
    // DOS date and time of 1980-01-01 00:00:00 read back as that local time.
    struct tm t {};
    time_t m = st.mtime;
    localtime_r(&m, &t);
    out.back().second.dos_date = static_cast<uint16_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    out.back().second.dos_time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  }
  zip_close(z);
  return out;
}

std::vector<std::string> names(const std::vector<std::pair<std::string, Entry>>& entries) {
  std::vector<std::string> out;
  for (const auto& [name, e] : entries) out.push_back(name);
  return out;
}

void touch_days_ago(const fs::path& p, int days) {
  fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24 * days));
}

TEST(DiagnosticBundle, HoldsTheRecordsAndOnlyTheRecentLogFiles) {
  App app;
  app.state().config->value.app.company_name = "Configured Name";
  app.ok("update_company", {{"input", {{"name", "Fernhill Castings"}}}});
  fs::path logs = app.data_dir() / "logs";
  fs::create_directories(logs / "older");
  write_text(logs / "recent.log", "recent line\n");
  touch_days_ago(logs / "recent.log", 0);
  write_text(logs / "stale.log", "old line\n");
  touch_days_ago(logs / "stale.log", 8);
  write_text(logs / "shouting.LOG", "x\n");
  write_text(logs / "notes.txt", "x\n");
  write_text(logs / "older" / "nested.log", "x\n");

  Json info = app.ok("collect_diagnostic_bundle", {{"description", "  \tThe board froze after saving\n "}});
  std::vector<std::string> keys;
  for (auto it = info.begin(); it != info.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "size_bytes", "file_count"}));
  fs::path file = info["path"].get<std::string>();
  EXPECT_EQ(file.parent_path(), app.data_dir() / "diagnostics");
  EXPECT_TRUE(
      std::regex_match(file.filename().string(), std::regex(R"(bug_report_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.zip)")))
      << file;
  EXPECT_EQ(info["size_bytes"], fs::file_size(file));

  auto entries = unzip(file);
  std::vector<std::string> got = names(entries);
  EXPECT_EQ(info["file_count"], got.size());
  ASSERT_GE(got.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 4),
            (std::vector<std::string>{"description.txt", "app_info.json", "health_report.json", "event_log.json"}));
  std::vector<std::string> logs_in(got.begin() + 4, got.end());
  std::sort(logs_in.begin(), logs_in.end());
  std::vector<std::string> expected{"recent_logs/recent.log"};
  if (fs::exists(logs / "quorvalinde_rCURRENT.log")) expected.push_back("recent_logs/quorvalinde_rCURRENT.log");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(logs_in, expected);

  std::map<std::string, Entry> by_name(entries.begin(), entries.end());
  EXPECT_EQ(by_name["description.txt"].bytes, "The board froze after saving");
  EXPECT_EQ(by_name["recent_logs/recent.log"].bytes, "recent line\n");
  for (const auto& [name, e] : entries) {
    EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << name;
    EXPECT_EQ(e.unix_mode, 0100644u) << name;
    EXPECT_EQ(e.dos_date, (0 << 9) | (1 << 5) | 1) << name;
    EXPECT_EQ(e.dos_time, 0) << name;
  }

  std::string app_info = by_name["app_info.json"].bytes;
  nlohmann::json record = nlohmann::json::parse(app_info);
  std::vector<std::string> record_keys;
  for (auto it = record.begin(); it != record.end(); ++it) record_keys.push_back(it.key());
  EXPECT_EQ(record_keys,
            (std::vector<std::string>{"app_version", "arch", "company_name", "data_dir", "data_dir_size_bytes",
                                      "family", "generated_at", "os", "schema_version"}));
  EXPECT_EQ(app_info.find("{\n  \"app_version\": \"1.0.1\",\n  \"arch\": "), 0u) << app_info;
  EXPECT_NE(app_info.back(), '\n');
  EXPECT_EQ(record["company_name"], "Fernhill Castings");
  EXPECT_EQ(record["data_dir"], app.data_dir().string());
  EXPECT_GT(record["data_dir_size_bytes"].get<uint64_t>(), fs::file_size(app.state().db->value.path) - 1);
  EXPECT_EQ(record["schema_version"], app.db().execAndGet("SELECT MAX(version) FROM schema_version").getInt());

  Json health = Json::parse(by_name["health_report.json"].bytes);
  EXPECT_EQ(health["subsystems"].size(), 4u);
  EXPECT_EQ(by_name["health_report.json"].bytes.rfind("{\n  \"overall\": ", 0), 0u);
  Json events = Json::parse(by_name["event_log.json"].bytes);
  EXPECT_EQ(events, app.ok("get_event_log", {{"limit", 200}}));
}

TEST(DiagnosticBundle, CarriesNoSecretAndAnEmptyDescriptionIsKept) {
  App app;
  const std::string webhook_secret = "whsec-7f3a9c2e5b1d";
  app.db().exec("INSERT INTO webhooks (id, url, secret) VALUES ('w1', 'https://hooks.example.test/in', '" +
                webhook_secret + "')");
  app.db().exec(
      "INSERT INTO users (id, username, password_hash) VALUES ('u1', 'ana', "
      "'$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA')");
  app.db().exec(
      "INSERT INTO sessions (id, user_id, expires_at) VALUES ('sess-digest-91b2c7', 'u1', '2099-01-01 00:00:00')");
  // A paired device's token is never logged and is held only as its digest.
  const std::string pairing_token = app.ok("generate_pairing_qr")["token"];
  // A log line that would give them away, as a careless message might.
  write_text(
      app.data_dir() / "logs" / "leaky.log",
      "secret=" + webhook_secret + " session=sess-digest-91b2c7 hash=$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA\n");

  Json info = app.ok("collect_diagnostic_bundle", {{"description", " \n\t "}});
  auto entries = unzip(info["path"].get<std::string>());
  std::string everything;
  for (const auto& [name, e] : entries) everything += e.bytes + "\n";
  for (const std::string& secret : {webhook_secret, pairing_token, std::string("sess-digest-91b2c7"),
                                    std::string("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA")})
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
  std::map<std::string, Entry> by_name(entries.begin(), entries.end());
  EXPECT_EQ(by_name["description.txt"].bytes, "");
  EXPECT_EQ(by_name["recent_logs/leaky.log"].bytes, "secret=[redacted] session=[redacted] hash=[redacted]\n");
  // The database itself never goes in.
  for (const auto& [name, e] : entries) EXPECT_EQ(e.bytes.rfind("SQLite format 3", 0), std::string::npos) << name;
}

// Secrets as careless log lines write them, each with the line support must receive instead.
TEST(DiagnosticBundle, MasksSecretsInTheLogLinesAndKeepsTheRest) {
  struct Case {
    std::string line, secret, expected;
  };
  const std::vector<Case> secrets{
      {"login password=hunter2 ok", "hunter2", "login password=[redacted] ok"},
      {"Password: Tr0ub4dor&3", "&3", "Password: [redacted]"},
      {"form grant=x&client_secret=cs-1&code=y", "cs-1", "form grant=x&client_secret=[redacted]"},
      {R"(body {"user":"ana","password":"s3cr\"et pw"})", "s3cr", R"(body {"user":"ana","password":"[redacted]"})"},
      {"cfg {'password': 'two words'}", "two words", "cfg {'password': '[redacted]'}"},
      {"Authorization: Bearer eyJhbGciOi.J9.sig", "eyJhbGciOi", "Authorization: Bearer [redacted]"},
      {"header authorization: Basic dXNlcjpwYXNz", "dXNlcjpwYXNz", "header authorization: Basic [redacted]"},
      {R"("Authorization": "Bearer abc.def")", "abc.def", R"("Authorization": "[redacted]")"},
      {"token=tk_live_77 next=1", "tk_live_77", "token=[redacted] next=1"},
      {"Token: tk_88", "tk_88", "Token: [redacted]"},
      {"refresh access_token=at-99 done", "at-99", "refresh access_token=[redacted] done"},
      {"secret=whs_42", "whs_42", "secret=[redacted]"},
      {"CLIENT_SECRET = cs-43", "cs-43", "CLIENT_SECRET = [redacted]"},
      {"api_key=ak1 apikey=ak2 API-Key: ak3", "ak", "api_key=[redacted] apikey=[redacted] API-Key: [redacted]"},
      {"POST https://admin:pa55@hooks.example.test/in failed", "pa55",
       "POST https://[redacted]@hooks.example.test/in failed"},
      {"GET http://shop.example.test/cb?code=qq-17&state=x#access_token=ff", "qq-17",
       "GET http://shop.example.test/cb?[redacted]#[redacted]"},
      {"GET http://shop.example.test/cb?code=qq-17&state=x#access_token=ff", "ff",
       "GET http://shop.example.test/cb?[redacted]#[redacted]"},
  };
  const std::vector<std::string> ordinary{
      "[2030-01-01 00:00:00.000000 +00:00] INFO [plixa_erp::db::database] core/platform/database.cpp:42: opened",
      "Saved order SO-1042 for ana@example.test, 3 lines, tokens: 5",
      "core/commands/token.cpp:42: [Chain] mobile token updated",
      "see https://docs.example.test/guide/setup.html for help",
      "The secret recipe is in plixa_erp::secret::store",
      "",
  };
  App app;
  std::string log;
  for (const Case& c : secrets) log += c.line + "\n";
  for (const std::string& line : ordinary) log += line + "\n";
  write_text(app.data_dir() / "logs" / "planted.log", log);

  Json info = app.ok("collect_diagnostic_bundle", {{"description", "secrets"}});
  auto entries = unzip(info["path"].get<std::string>());
  std::map<std::string, Entry> by_name(entries.begin(), entries.end());
  ASSERT_EQ(by_name.count("recent_logs/planted.log"), 1u);
  std::istringstream in(by_name["recent_logs/planted.log"].bytes);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), secrets.size() + ordinary.size());
  for (size_t i = 0; i < secrets.size(); ++i) {
    EXPECT_EQ(lines[i], secrets[i].expected) << secrets[i].line;
    EXPECT_EQ(lines[i].find(secrets[i].secret), std::string::npos) << secrets[i].line;
  }
  for (size_t i = 0; i < ordinary.size(); ++i) EXPECT_EQ(lines[secrets.size() + i], ordinary[i]);
}

TEST(DiagnosticBundle, TwoBundlesInOneSecondAreTwoFiles) {
  LocalZone zone("UTC0");
  PinnedClock clock(fixed_time(15));
  App app;
  fs::path folder = app.data_dir() / "diagnostics";
  std::vector<fs::path> files;
  for (const char* description : {"first", "second", "third"})
    files.emplace_back(app.ok("collect_diagnostic_bundle", {{"description", description}})["path"].get<std::string>());
  EXPECT_EQ(files, (std::vector<fs::path>{folder / "bug_report_2030-01-01_00-00-15.zip",
                                          folder / "bug_report_2030-01-01_00-00-15-2.zip",
                                          folder / "bug_report_2030-01-01_00-00-15-3.zip"}));
  std::vector<std::string> descriptions;
  for (const fs::path& file : files) {
    auto entries = unzip(file);
    std::map<std::string, Entry> by_name(entries.begin(), entries.end());
    descriptions.push_back(by_name["description.txt"].bytes);
  }
  EXPECT_EQ(descriptions, (std::vector<std::string>{"first", "second", "third"}));
  size_t in_folder = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
  EXPECT_EQ(in_folder, 3u);
}

TEST(DiagnosticBundle, BrokenLocksAndAMissingDescription) {
  App app;
  app.state().db->poisoned = true;
  EXPECT_EQ(app.err("collect_diagnostic_bundle", {{"description", "x"}}),
            "DB lock failed: poisoned lock: another task failed inside");
  app.state().db->poisoned = false;
  app.state().config->poisoned = true;
  EXPECT_EQ(app.err("collect_diagnostic_bundle", {{"description", "x"}}),
            "Config lock failed: poisoned lock: another task failed inside");
  app.state().config->poisoned = false;
  EXPECT_FALSE(fs::exists(app.data_dir() / "diagnostics") && !fs::is_empty(app.data_dir() / "diagnostics"));
  EXPECT_NE(app.err("collect_diagnostic_bundle").find("description"), std::string::npos);
}

}  // namespace
}  // namespace plixa::test
