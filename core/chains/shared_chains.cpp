/*
 * Reads and writes shared_chains rows through statements prepared anew in each call, so the
 * database handle passed in is the only state the functions share. A save looks up the stored
 * version first, then writes the whole record in one upsert under the next number. For an existing
 * row the use count moves only through its own UPDATE, whatever count a save carries. A count that
 * does not fit 32 bits makes a listing throw.
 */
#include "core/chains/shared_chains.h"

#include <SQLiteCpp/Statement.h>

#include <limits>

#include "core/platform/bind.h"
#include "core/platform/log.h"
#include "core/util/error.h"

namespace plixa {

namespace {

// Throws instead of wrapping when a 64-bit SQLite integer does not fit: a plain cast would turn
// 2147483648 into -2147483648. Both ends of the int32_t range pass.
int32_t counter(SQLite::Statement& q, int i) {
  const int64_t v = q.getColumn(i).getInt64();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    throw Error(fmt::format("Integer {} out of range at index {}", v, i));
  return static_cast<int32_t>(v);
}

}  // namespace

std::vector<SharedChain> list_shared_chains(SQLite::Database& db) {
  SQLite::Statement q(db,
                      "SELECT id, name, description, persona, folder, entity_scope, steps_json, graph_json, "
                      "created_by, created_at, updated_at, use_count, version FROM shared_chains "
                      "ORDER BY folder, name");
  std::vector<SharedChain> out;
  while (q.executeStep()) {
    // Column numbers follow the SELECT list and the braces follow the field order of SharedChain,
    // so a new column must take the same place in all three.
    out.push_back(SharedChain{q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getString(),
                              q.getColumn(3).getString(), q.getColumn(4).getString(), opt_column(q.getColumn(5)),
                              q.getColumn(6).getString(), opt_column(q.getColumn(7)), opt_column(q.getColumn(8)),
                              q.getColumn(9).getString(), q.getColumn(10).getString(), counter(q, 11), counter(q, 12)});
  }
  return out;
}

int32_t save_shared_chain(SQLite::Database& db, const SharedChain& c) {
  int32_t version = 1;
  try {
    SQLite::Statement q(db, "SELECT version FROM shared_chains WHERE id = ?1");
    q.bind(1, c.id);
    if (q.executeStep()) {
      const int64_t stored = q.getColumn(0).getInt64();
      // A stored 4 gives 5. A stored 2147483647 has no successor in int32_t, so version keeps its
      // initial 1, as it does for a new id.
      if (stored < std::numeric_limits<int32_t>::max()) version = static_cast<int32_t>(stored + 1);
    }
  } catch (const SQLite::Exception&) {
    version = 1;  // an unreadable version starts the count again
  }
  // The update list leaves out created_by, created_at and use_count, so their bound values matter
  // only on a first insert. An update also ignores c.updated_at and takes the database clock.
  SQLite::Statement q(db,
                      "INSERT INTO shared_chains (id, name, description, persona, folder, entity_scope, steps_json, "
                      "graph_json, created_by, created_at, updated_at, use_count, version) VALUES (?1, ?2, ?3, ?4, "
                      "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13) ON CONFLICT(id) DO UPDATE SET name = excluded.name, "
                      "description = excluded.description, persona = excluded.persona, folder = excluded.folder, "
                      "entity_scope = excluded.entity_scope, steps_json = excluded.steps_json, graph_json = "
                      "excluded.graph_json, updated_at = datetime('now'), version = excluded.version");
  q.bind(1, c.id);
  q.bind(2, c.name);
  q.bind(3, c.description);
  q.bind(4, c.persona);
  q.bind(5, c.folder);
  bind_opt(q, 6, c.entity_scope);
  q.bind(7, c.steps_json);
  bind_opt(q, 8, c.graph_json);
  bind_opt(q, 9, c.created_by);
  q.bind(10, c.created_at);
  q.bind(11, c.updated_at);
  q.bind(12, c.use_count);
  q.bind(13, version);
  q.exec();
  LOG_INFO("[SharedChain] saved '{}' (id={}, version={})", c.name, c.id, version);
  return version;
}

void delete_shared_chain(SQLite::Database& db, const std::string& id) {
  SQLite::Statement q(db, "DELETE FROM shared_chains WHERE id = ?1");
  q.bind(1, id);
  q.exec();
  LOG_INFO("[SharedChain] deleted id={}", id);
}

int32_t increment_shared_chain_use(SQLite::Database& db, const std::string& id) {
  SQLite::Statement up(db, "UPDATE shared_chains SET use_count = use_count + 1 WHERE id = ?1");
  up.bind(1, id);
  up.exec();
  // The use is already counted here, so a failed read or a count beyond int32_t answers 0 without
  // undoing it.
  try {
    SQLite::Statement q(db, "SELECT use_count FROM shared_chains WHERE id = ?1");
    q.bind(1, id);
    if (!q.executeStep()) return 0;
    return counter(q, 0);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace plixa
