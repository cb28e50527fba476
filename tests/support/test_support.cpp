/*
 * Runs the program for tests in two ways: App starts it inside the test process and sends commands
 * through the dispatcher, while run_binary forks the built executable and collects its exit status
 * and output. App::ok and App::err both go through App::call and differ in the outcome they
 * expect. The free functions read and write files, query the database and shape JSON for
 * comparisons.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include "core/platform/log.h"
#include "core/util/ids.h"
#include "tests/support/source_tree.h"

namespace plixa::test {

TempDir::TempDir() {
  path_ = fs::temp_directory_path() / ("plixa-test-" + random_hex(8));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal through ec; a filesystem exception leaving a
  // destructor would end the whole test run.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

App::App() : own_dir_(std::make_unique<TempDir>()), data_dir_(own_dir_->path()) {
  state_ = setup_app(data_dir_, StartupOptions{false});
}

App::App(const fs::path& data_dir) : data_dir_(data_dir) { state_ = setup_app(data_dir_, StartupOptions{false}); }

// The state is shut down and released before logging stops. own_dir_ is a member, so a temporary
// folder is deleted only after this body has run.
App::~App() {
  if (state_) shutdown_app(*state_);
  state_.reset();
  log::stop();
}

Reply App::call(const std::string& command, const Json& args) { return dispatch(command, args, state_.get()); }

Json App::ok(const std::string& command, const Json& args) {
  Reply r = call(command, args);
  EXPECT_TRUE(r.ok) << command << " failed: " << r.error;
  // A reply carries its result as JSON text or as a value; the text wins when it is not empty.
  // EXPECT_TRUE does not stop the test, so a failed command still returns from here.
  return r.text.empty() ? r.value : parse_json(r.text);
}

std::string App::err(const std::string& command, const Json& args) {
  Reply r = call(command, args);
  EXPECT_FALSE(r.ok) << command << " unexpectedly succeeded: " << dump_json(r.value);
  return r.error;
}

bool autocommit(App& app) { return sqlite3_get_autocommit(app.db().getHandle()) != 0; }

std::string error_of(const std::function<void()>& f) {
  try {
    f();
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

int64_t count(SQLite::Database& db, const std::string& sql) { return db.execAndGet(sql).getInt64(); }

std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

std::string current_log(const fs::path& data_dir) { return read_text(data_dir / "logs" / "quorvalinde_rCURRENT.log"); }

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void write_text(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

Json byte_array(const std::string& bytes) {
  Json out = Json::array();
  // Reading as unsigned char keeps bytes in 0 to 255: byte 0xFF becomes 255, where a signed char
  // would give -1.
  for (unsigned char c : bytes) out.push_back(c);
  return out;
}

const char* plixa_binary() { return PLIXA_BINARY; }
const char* source_dir() { return PLIXA_SOURCE_DIR; }

bool is_test_or_fixture(const std::string& file_name) {
  return file_name.ends_with("_test.cpp") || file_name.ends_with("_fixture.h");
}

// The standard streams are files, not pipes, so the child cannot block on a full pipe while the
// parent sits in waitpid.
ProcessResult run_binary(const std::vector<std::string>& args, const fs::path& data_dir, const std::string& input,
                         const std::vector<std::pair<std::string, std::string>>& env) {
  TempDir io;
  write_text(io.path() / "in", input);
  fs::path out = io.path() / "out", err = io.path() / "err";
  pid_t pid = fork();
  if (pid == 0) {
    setenv("PLIXA_DATA_DIR", data_dir.c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    // Set after the defaults, so a caller's entry replaces PLIXA_DATA_DIR or ASAN_OPTIONS.
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    int in_fd = open((io.path() / "in").c_str(), O_RDONLY);
    int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    std::vector<char*> argv;
    std::string bin = plixa_binary();
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the exit handlers the child inherited from the
    // test process.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProcessResult r;
  // A child ended by a signal has no exit status and reports -1.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_text(out);
  r.err = read_text(err);
  return r;
}

}  // namespace plixa::test
