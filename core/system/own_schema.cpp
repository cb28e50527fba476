/*
 * Compares what a database's sqlite_master lists with a reference database built by this program's
 * own migrations, and throws at the first object without an equal there. Both lists come from the
 * same reader, so statements are compared as SQLite stores them. The comparison runs one way: an
 * object that the reference has and `db` lacks is not reported here.
 */
#include "core/system/own_schema.h"

#include <SQLiteCpp/Statement.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/migrations.h"
#include "core/util/error.h"

namespace plixa {

namespace {

struct SchemaObject {
  std::string type;
  std::string name;
  std::string table;
  // Empty where sqlite_master holds NULL, which sqlite_internal uses to recognise an automatic
  // index.
  std::optional<std::string> sql;
};

std::vector<SchemaObject> schema_objects(SQLite::Database& db) {
  std::vector<SchemaObject> out;
  SQLite::Statement st(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid");
  while (st.executeStep()) {
    SQLite::Column sql = st.getColumn(3);
    out.push_back({st.getColumn(0).getString(), st.getColumn(1).getString(), st.getColumn(2).getString(),
                   sql.isNull() ? std::nullopt : std::optional<std::string>(sql.getString())});
  }
  return out;
}

// SQLite's bookkeeping: the AUTOINCREMENT counters, the planner's statistics and the indexes behind
// PRIMARY KEY and UNIQUE constraints, which have no statement of their own.
bool sqlite_internal(const SchemaObject& o) {
  if (o.type == "table")
    return o.name == "sqlite_sequence" || o.name == "sqlite_stat1" || o.name == "sqlite_stat2" ||
           o.name == "sqlite_stat3" || o.name == "sqlite_stat4";
  return o.type == "index" && o.name.starts_with("sqlite_autoindex_") && !o.sql;
}

// The table in which a backup carries the attachment files' bytes.
bool attachment_bytes_table(const SchemaObject& o) { return o.type == "table" && o.name == "_backup_attachment_data"; }

std::string described(const std::string& type) { return (type == "index" ? "an " : "a ") + type; }

}  // namespace

void refuse_foreign_schema_objects(SQLite::Database& db, int version) {
  Database expected_db = schema_at_version(version);
  std::map<std::pair<std::string, std::string>, SchemaObject> expected;
  // Keyed by type and name together, so a view that bears the name of one of our tables finds no
  // match.
  for (SchemaObject& o : schema_objects(*expected_db.conn)) expected.emplace(std::pair(o.type, o.name), std::move(o));

  for (const SchemaObject& o : schema_objects(db)) {
    if (sqlite_internal(o) || attachment_bytes_table(o)) continue;
    auto own = expected.find({o.type, o.name});
    // A table matches by type, name and tbl_name, without a look at its statement. The other kinds
    // must also have the same statement to the letter, so a trigger with a known name and another
    // body is refused.
    bool same =
        own != expected.end() && own->second.table == o.table && (o.type == "table" || own->second.sql == o.sql);
    if (!same) throw Error("The backup holds " + described(o.type) + " this program does not create: " + o.name);
  }
}

}  // namespace plixa
