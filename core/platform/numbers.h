// Document numbers from the table number_sequences ("PO-1001", "C-1001", ...).
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

// Takes the next number of a kind inside the caller's savepoint, so a failed operation gives it back.
std::string next_document_number(SQLite::Database& db, const std::string& kind);

}  // namespace plixa
