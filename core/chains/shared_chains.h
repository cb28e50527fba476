// The shared chain library: chains kept in the database so every place can list, run and count them. Steps and
// graph are the page's JSON text, stored and returned unread.
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plixa {

struct SharedChain {
  std::string id;
  std::string name;
  std::string description;
  std::string persona;
  std::string folder;
  std::optional<std::string> entity_scope;
  std::string steps_json;
  std::optional<std::string> graph_json;
  std::optional<std::string> created_by;
  std::string created_at;
  std::string updated_at;
  int32_t use_count = 0;
  int32_t version = 0;
};

// Every chain, by folder and then name (byte order).
std::vector<SharedChain> list_shared_chains(SQLite::Database& db);
// Inserts the chain with version 1, or updates the one of that id to one version more (its creation and use
// count stay). Returns the version now stored; the version sent is never used.
int32_t save_shared_chain(SQLite::Database& db, const SharedChain& chain);
void delete_shared_chain(SQLite::Database& db, const std::string& id);
// One more use; the count after it, 0 when there is no such chain.
int32_t increment_shared_chain_use(SQLite::Database& db, const std::string& id);

}  // namespace plixa
