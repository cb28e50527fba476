// Mutation receipts: a repeated mutation with the same request key returns its first result.
#pragma once
#include <SQLiteCpp/Database.h>

#include <functional>
#include <optional>
#include <string>

#include "core/util/json.h"

namespace plixa {

// A mutation's request key with the scope its receipt is filed under: the command's name as its record holds
// it. The dispatcher's argument reader pairs the two (Args::request_key), so an operation never names its own
// command; a chain step files its receipt under the link prefix and the step's command.
struct RequestKey {
  std::optional<std::string> key;  // absent: no receipt
  std::string scope;
};

// Runs `operation` inside one savepoint with the receipt steps:
//  - no key: run and commit;
//  - blank key: Error("Empty request key");
//  - same scope and payload stored: return the stored result, run nothing;
//  - other scope or payload: Error("Request key was already used for different data");
//  - otherwise run, store the receipt in the same savepoint, commit.
// `payload` is the command's canonical argument text.
Json with_request_key(SQLite::Database& db, const RequestKey& request, const std::string& payload,
                      const std::function<Json()>& operation);

// The payload text of a receipt: compact JSON of the parsed arguments (a number that is not finite as null).
std::string receipt_payload(const Json& arguments);

// Whether the text is empty or holds only Unicode white space.
bool is_blank_request_key(const std::string& key);

}  // namespace plixa
