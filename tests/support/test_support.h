// Shared helpers for tests: a real temporary data folder, a started program, calls through the dispatcher.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ipc/dispatcher.h"
#include "app/startup.h"
#include "core/util/json.h"

namespace plixa::test {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A started program on a temporary data folder (no background tasks), as `plixa-erp call` sees it.
class App {
 public:
  App();
  explicit App(const fs::path& data_dir);
  ~App();

  AppState& state() { return *state_; }
  std::shared_ptr<AppState> shared() { return state_; }
  const fs::path& data_dir() const { return data_dir_; }
  SQLite::Database& db() { return *state_->db->value.conn; }

  // Runs a command; returns the reply.
  Reply call(const std::string& command, const Json& args = Json::object());
  // Runs a command that must succeed; fails the test with the error otherwise.
  Json ok(const std::string& command, const Json& args = Json::object());
  // Runs a command that must fail; returns its message.
  std::string err(const std::string& command, const Json& args = Json::object());

 private:
  std::unique_ptr<TempDir> own_dir_;
  fs::path data_dir_;
  std::shared_ptr<AppState> state_;
};

// The path of the built executable.
const char* plixa_binary();

// Runs the built executable with arguments and standard input; returns exit status, stdout and stderr.
struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};
ProcessResult run_binary(const std::vector<std::string>& args, const fs::path& data_dir, const std::string& input = "",
                         const std::vector<std::pair<std::string, std::string>>& env = {});

std::string read_text(const fs::path& p);
// Whether the connection is outside any transaction (a failed operation must leave none open).
bool autocommit(App& app);
// The message of what `f` throws; "" when it throws nothing.
std::string error_of(const std::function<void()>& f);
// The one whole number a query answers (a COUNT(*)).
int64_t count(SQLite::Database& db, const std::string& sql);
// An object's keys in their order.
std::vector<std::string> keys_of(const Json& object);
// The file of today's log in a data folder.
std::string current_log(const fs::path& data_dir);
void write_text(const fs::path& p, const std::string& text);

// Bytes as the page sends them: a JSON array of numbers from 0 to 255.
Json byte_array(const std::string& bytes);

}  // namespace plixa::test
