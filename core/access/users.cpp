/*
 * Creates and lists users, and makes and checks the verifiers that stand in for their passwords. A
 * new verifier is an Argon2id text that carries its own salt and cost settings, so checking needs
 * only the password and the stored text. Older verifiers are told apart by their shape alone, and
 * a login uses the rehash test after a match to replace them. Creating a user runs the permission
 * check first, then the input checks, then the costly hash and the insert.
 */
#include "core/access/users.h"

#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>

#include "core/access/sessions.h"
#include "core/util/error.h"
#include "core/util/ids.h"
#include "core/util/utf8.h"

namespace plixa {

namespace {

constexpr const char* kArgon2idPrefix = "$argon2id$";

void ensure_sodium() {
  // sodium_init gives 0 the first time, 1 if already done and -1 on failure. The outcome is kept,
  // so after a failure each later call throws too.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw Error("Password hashing is unavailable");
}

// Only the shape is tested: capital hex digits or a 65th character make the text unknown to
// verify_password.
bool is_legacy_sha256(const std::string& stored) {
  return stored.size() == 64 && std::all_of(stored.begin(), stored.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_argon2id(const std::string& stored) {
  // rfind from position 0 can match only at the start. crypto_pwhash_STRBYTES counts the closing
  // zero byte, so a valid text is strictly shorter.
  return stored.rfind(kArgon2idPrefix, 0) == 0 && stored.size() < crypto_pwhash_STRBYTES;
}

}  // namespace

std::string hash_password(const std::string& password) {
  ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  // The output is a zero-terminated text with a fresh random salt, so hashing one password twice
  // gives two different texts.
  if (crypto_pwhash_argon2id_str(out, password.data(), password.size(), crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                 crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE) != 0)
    throw Error("Not enough memory to hash the password");
  return out;
}

bool verify_password(const std::string& password, const std::string& stored) {
  if (is_legacy_sha256(stored)) {
    std::string digest = sha256_hex(password);
    // Both texts are 64 characters long here; the shape test above guarantees it for `stored`,
    // which this fixed-length comparison relies on.
    return sodium_memcmp(digest.data(), stored.data(), digest.size()) == 0;
  }
  if (is_argon2id(stored)) {
    ensure_sodium();
    return crypto_pwhash_argon2id_str_verify(stored.c_str(), password.data(), password.size()) == 0;
  }
  return false;
}

bool password_needs_rehash(const std::string& stored) {
  // Also true for text of no known form, so the answer means something only after verify_password
  // has accepted the verifier.
  if (!is_argon2id(stored)) return true;
  ensure_sodium();
  return crypto_pwhash_argon2id_str_needs_rehash(stored.c_str(), crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE,
                                                 crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE) != 0;
}

std::string normalize_role(const std::string& role) {
  if (role == "user" || role == "admin" || role == "manager" || role == "readonly") return role;
  return "user";
}

std::string create_user_with_password(SQLite::Database& db, const CreateUserInput& input,
                                      const std::optional<std::string>& session_id) {
  bool first_user = false;
  if (session_id && !session_id->empty()) {
    require_session_user(db, session_id, Access::Admin);
  } else {
    // EXISTS always yields one row, 0 or 1, so the result of the step needs no check.
    SQLite::Statement count(db, "SELECT EXISTS(SELECT 1 FROM users)");
    count.executeStep();
    // The gate lets a missing session pass, so this branch has to refuse it itself once a user
    // exists.
    if (count.getColumn(0).getInt() != 0) throw Error(insufficient_permissions("admin", "anonymous"));
    first_user = true;
  }
  // The name is only tested, not trimmed, so surrounding blanks are stored as sent.
  if (is_unicode_blank(input.username)) throw Error("User name must not be empty");
  if (input.password.empty()) throw Error("Password must not be empty");

  std::string id = new_uuid_v4();
  SQLite::Statement ins(db,
                        "INSERT INTO users (id, username, email, password_hash, role, display_name) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  ins.bind(1, id);
  ins.bind(2, input.username);
  if (input.email)
    ins.bind(3, *input.email);
  else
    ins.bind(3);
  // Hashed only after the checks above, so refused input does not cost an Argon2id run.
  ins.bind(4, hash_password(input.password));
  // The first user administers the others: any other role would leave nobody who can.
  ins.bind(5, first_user ? std::string("admin") : normalize_role(input.role));
  // A missing display name becomes empty text, while a missing e-mail stays NULL.
  ins.bind(6, input.display_name.value_or(""));
  // A name already taken fails here, on the table's UNIQUE constraint.
  ins.exec();
  return id;
}

std::vector<UserSummary> list_users(SQLite::Database& db) {
  SQLite::Statement st(db,
                       "SELECT id, username, email, role, is_active, created_at FROM users "
                       "ORDER BY username COLLATE BINARY");
  std::vector<UserSummary> out;
  while (st.executeStep()) {
    UserSummary u;
    u.id = st.getColumn(0).getString();
    u.username = st.getColumn(1).getString();
    // NULL stays absent, so a user without an e-mail differs from one with an empty e-mail.
    if (!st.getColumn(2).isNull()) u.email = st.getColumn(2).getString();
    u.role = st.getColumn(3).getString();
    u.is_active = st.getColumn(4).getInt64() != 0;
    u.created_at = st.getColumn(5).getString();
    out.push_back(std::move(u));
  }
  return out;
}

}  // namespace plixa
