/*
 * Makes a mutation repeatable under a request key. The first call runs the operation and stores
 * its result; a repeat with the same scope and payload gets the stored result without running it
 * again.
 */
#include "core/commands/receipts.h"

#include <SQLiteCpp/Statement.h>

#include "core/db/savepoint.h"
#include "core/util/error.h"

namespace plixa {

namespace {

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Decodes one UTF-8 sequence at `i`; an invalid byte counts as a character that is not white space.
char32_t next_code_point(const std::string& s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  // A broken or cut-off sequence advances one byte, so decoding resumes at the next one.
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask strips the length bits from the first byte. For "é", C3 gives 3, and joining the low
  // bits of A9 gives E9.
  char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
  for (int k = 1; k <= extra; ++k) {
    auto cb = static_cast<unsigned char>(s[i + k]);
    if ((cb >> 6) != 0x2) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (cb & 0x3F);
  }
  i += extra + 1;
  return c;
}

}  // namespace

// An empty key also counts as blank.
bool is_blank_request_key(const std::string& key) {
  for (size_t i = 0; i < key.size();)
    if (!is_unicode_space(next_code_point(key, i))) return false;
  return true;
}

std::string receipt_payload(const Json& arguments) { return dump_json(arguments); }

Json with_request_key(SQLite::Database& db, const std::optional<std::string>& request_key, const std::string& scope,
                      const std::string& payload, const std::function<Json()>& operation) {
  SavepointGuard sp(db);
  if (!request_key) {
    Json result = operation();
    sp.commit();
    return result;
  }
  const std::string& key = *request_key;
  if (is_blank_request_key(key)) throw Error("Empty request key");

  SQLite::Statement find(db, "SELECT scope,payload,result FROM mutation_receipts WHERE request_key=?1");
  find.bind(1, key);
  if (find.executeStep()) {
    // The payload is compared as text, so equal arguments must serialise identically to count as a
    // repeat.
    if (find.getColumn(0).getString() != scope || find.getColumn(1).getString() != payload)
      throw Error("Request key was already used for different data");
    return parse_json(find.getColumn(2).getString());  // nothing ran: the savepoint rolls back empty
  }
  // Ends the read before the operation starts changing the database.
  find.reset();

  // The operation and its receipt share the savepoint: if either fails, neither is kept, and the
  // key can be used again.
  Json result = operation();
  SQLite::Statement ins(db,
                        "INSERT INTO mutation_receipts(request_key,scope,payload,result) VALUES(?1,?2,?3,?4)");
  ins.bind(1, key);
  ins.bind(2, scope);
  ins.bind(3, payload);
  ins.bind(4, dump_json(result));
  ins.exec();
  sp.commit();
  return result;
}

}  // namespace plixa
