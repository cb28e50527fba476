/*
 * Lets a mutation take effect once per request key. The key is looked up first: a receipt with
 * equal scope and payload replays its stored JSON, and otherwise the operation runs. The receipt
 * is written under the operation's savepoint, so the change and its receipt are kept or undone
 * together.
 */
#include "core/platform/mutation_receipts.h"

#include <SQLiteCpp/Statement.h>

#include "core/platform/savepoint.h"
#include "core/util/error.h"
#include "core/util/utf8.h"

namespace plixa {

bool is_blank_request_key(const std::string& key) { return trim_unicode_space(key).empty(); }

std::string receipt_payload(const Json& arguments) { return dump_json(arguments); }

Json with_request_key(SQLite::Database& db, const RequestKey& request, const std::string& payload,
                      const std::function<Json()>& operation) {
  SavepointGuard sp(db);
  if (!request.key) {
    Json result = operation();
    sp.commit();
    return result;
  }
  const std::string& key = *request.key;
  const std::string& scope = request.scope;
  if (is_blank_request_key(key)) throw Error("Empty request key");

  SQLite::Statement find(db, "SELECT scope,payload,result FROM mutation_receipts WHERE request_key=?1");
  find.bind(1, key);
  if (find.executeStep()) {
    // Both are compared as exact text, so a payload that differs only by a space counts as
    // different data.
    if (find.getColumn(0).getString() != scope || find.getColumn(1).getString() != payload)
      throw Error("Request key was already used for different data");
    // Nothing ran: the savepoint rolls back empty.
    return parse_stored_json(find.getColumn(2).getString(), "mutation receipt '" + key + "'");
  }
  // Ends the lookup, so no read stays open on the table while the operation runs and the receipt
  // goes in.
  find.reset();

  Json result = operation();
  SQLite::Statement ins(db, "INSERT INTO mutation_receipts(request_key,scope,payload,result) VALUES(?1,?2,?3,?4)");
  ins.bind(1, key);
  ins.bind(2, scope);
  ins.bind(3, payload);
  ins.bind(4, dump_json(result));
  ins.exec();
  sp.commit();
  return result;
}

}  // namespace plixa
