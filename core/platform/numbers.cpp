#include "core/platform/numbers.h"

#include "core/platform/statement_cache.h"
#include "core/util/error.h"

namespace plixa {

std::string next_document_number(SQLite::Database& db, const std::string& kind) {
  // One statement takes the number and moves the sequence on past it.
  auto take = cached_statement(db,
                               "UPDATE number_sequences SET next_number = next_number + 1 WHERE entity_type = ?1 "
                               "RETURNING prefix, next_number - 1");
  take->bind(1, kind);
  if (!take->executeStep()) throw Error("Query returned no rows");
  std::string prefix = take->getColumn(0).getString();
  long long number = take->getColumn(1).getInt64();
  take->reset();
  return prefix + std::to_string(number);
}

}  // namespace plixa
