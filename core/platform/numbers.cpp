/*
 * Hands out document numbers by moving next_number forward and reading the start of the run back
 * in the same statement; a single number is a run of one.
 */
#include "core/platform/numbers.h"

#include "core/platform/statement_cache.h"
#include "core/util/error.h"

namespace plixa {

std::string next_document_number(SQLite::Database& db, const std::string& kind) {
  return take_document_numbers(db, kind, 1).at(0);
}

DocumentNumbers take_document_numbers(SQLite::Database& db, const std::string& kind, size_t count) {
  // One statement takes the numbers and moves the sequence on past them.
  auto take = cached_statement(db,
                               "UPDATE number_sequences SET next_number = next_number + ?2 WHERE entity_type = ?1 "
                               "RETURNING prefix, next_number - ?2");
  take->bind(1, kind);
  // RETURNING sees the updated row: from 1001 with a count of 3 the sequence becomes 1004, and
  // 1004 - 3 gives 1001 as the first.
  take->bind(2, static_cast<int64_t>(count));
  // An unknown kind updates no row, so nothing comes back.
  if (!take->executeStep()) throw Error(kNoRows);
  DocumentNumbers out{take->getColumn(0).getString(), take->getColumn(1).getInt64()};
  // Ends the update, so the cached statement is not left in mid-step for its next user.
  take->reset();
  return out;
}

}  // namespace plixa
