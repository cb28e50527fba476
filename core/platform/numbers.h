// Document numbers from the table number_sequences ("PO-1001", "C-1001", ...).
#pragma once
#include <SQLiteCpp/Database.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace plixa {

// Takes the next number of a kind inside the caller's savepoint, so a failed operation gives it back.
std::string next_document_number(SQLite::Database& db, const std::string& kind);

// A run of consecutive numbers of one kind taken at once.
struct DocumentNumbers {
  std::string prefix;
  int64_t first = 0;
  std::string at(size_t i) const { return prefix + std::to_string(first + static_cast<int64_t>(i)); }
};

// Takes `count` numbers of a kind in one step, inside the caller's savepoint: the numbers that `count` calls of
// next_document_number would have given, in the same order.
DocumentNumbers take_document_numbers(SQLite::Database& db, const std::string& kind, size_t count);

}  // namespace plixa
