// Journal entries typed in by a user: whole cents, accounts named per line, exactly once per request key.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

#include "core/platform/mutation_receipts.h"

#include "core/ledger/posting.h"

namespace plixa {

struct ManualJeInput {
  std::string entry_date;  // "YYYY-MM-DD", nothing after it
  std::string description;
  std::vector<JeLineInput> lines;
};

// The receipt payload: compact JSON {entry_date, description, lines:[{account_id, debit, credit, description}]},
// amounts written as floats (250 as 250.0).
std::string manual_je_payload(const ManualJeInput& input);

// Posts the entry under source type 'manual' and returns its id; with a request key, a repeat of the same request
// returns the first id and posts nothing. Errors: "Empty request key", "Request key was already used for different
// data", "Entry date must be a valid YYYY-MM-DD date", "Journal amounts must use whole cents",
// "Line {n}: account '{id}' not found", and the engine's messages.
std::string create_manual_je(SQLite::Database& db, const ManualJeInput& input, const RequestKey& request_key);

}  // namespace plixa
