#include "core/platform/numbers.h"

#include "core/platform/statement_cache.h"
#include "core/util/error.h"

namespace plixa {

std::string next_document_number(SQLite::Database& db, const std::string& kind) {
  auto read = cached_statement(db, "SELECT prefix, next_number FROM number_sequences WHERE entity_type = ?1");
  read->bind(1, kind);
  if (!read->executeStep()) throw Error("Query returned no rows");
  std::string prefix = read->getColumn(0).getString();
  long long number = read->getColumn(1).getInt64();
  auto bump = cached_statement(db, "UPDATE number_sequences SET next_number = next_number + 1 WHERE entity_type = ?1");
  bump->bind(1, kind);
  bump->exec();
  return prefix + std::to_string(number);
}

}  // namespace plixa
