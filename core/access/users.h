// Users and their password verifiers.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct CreateUserInput {
  std::string username;
  std::optional<std::string> email;
  std::string password;
  std::string role;
  std::optional<std::string> display_name;
};

struct UserSummary {
  std::string id;
  std::string username;
  std::optional<std::string> email;
  std::string role;
  bool is_active = true;
  std::string created_at;
};

// A new salted, slow verifier (Argon2id string form: "$argon2id$v=19$m=...,t=...,p=...$salt$digest").
std::string hash_password(const std::string& password);

// Whether `password` matches `stored`: the Argon2id form, or the older unsalted form (64 lower-case hex digits of
// SHA-256). Anything else, the empty text included, matches nothing. Comparisons run in constant time.
bool verify_password(const std::string& password, const std::string& stored);

// Whether a verifier that just matched should be replaced by a fresh hash_password (older unsalted form, or
// Argon2id with weaker parameters than today's).
bool password_needs_rehash(const std::string& stored);

// "user", "admin", "manager" and "readonly" stay; anything else becomes "user".
std::string normalize_role(const std::string& role);

// Creates a user and returns its id. While the table is empty anyone may create the first user; after that the
// caller needs an admin session. A sent session id is always checked.
std::string create_user_with_password(SQLite::Database& db, const CreateUserInput& input,
                                      const std::optional<std::string>& session_id);

// Every user, by user name in byte order.
std::vector<UserSummary> list_users(SQLite::Database& db);

}  // namespace plixa
