// Users and sessions for tests: the first user is an admin created without a session, later ones with its session.
#pragma once
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <string>

#include "core/util/clock.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/test_support.h"

namespace plixa::test {

class Users {
 public:
  explicit Users(App& app) : app_(app) {
    admin_id_ = app_.ok("create_user_with_password",
                        {{"input", {{"username", "root"}, {"password", "root-pw"}, {"role", "admin"}}}})
                    .get<std::string>();
    admin_session_ = login("root", "root-pw");
  }

  // Creates a user through the command with the admin session; returns its id.
  std::string add(const std::string& name, const std::string& role, const std::string& password = "pw") {
    return app_
        .ok("create_user_with_password",
            {{"input", {{"username", name}, {"password", password}, {"role", role}}}, {"sessionId", admin_session_}})
        .get<std::string>();
  }

  std::string login(const std::string& name, const std::string& password = "pw") {
    return app_.ok("authenticate_user", {{"username", name}, {"password", password}})["session_id"].get<std::string>();
  }

  // A logged-in user of the role; returns the raw session id.
  std::string session_for(const std::string& role) {
    std::string name = "u-" + role + "-" + std::to_string(++serial_);
    add(name, role);
    return login(name);
  }

  const std::string& admin_id() const { return admin_id_; }
  const std::string& admin_session() const { return admin_session_; }

 private:
  App& app_;
  std::string admin_id_, admin_session_;
  int serial_ = 0;
};

inline long long count_rows(App& app, const std::string& table) {
  SQLite::Statement st(app.db(), "SELECT COUNT(*) FROM " + table);  // table names are fixed by the tests
  st.executeStep();
  return st.getColumn(0).getInt64();
}

}  // namespace plixa::test
