// The business steps a chain may run by name: the commands whose records allow a chain step, each reading its
// arguments from the step's JSON value and replying a small JSON value. The caller holds the database lock and
// one savepoint around the call and rolls it back on an error; nothing here commits, logs or fires a webhook.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>

#include "core/util/json.h"

namespace plixa {

// Runs the step `command` with `args` on the connection. `user_id` goes into the audit rows of the master-data
// steps. Error("Unsupported Corvanti Link command: {name}") for a name outside the list; the argument readers'
// and the operation's messages otherwise.
Json execute_link_command(SQLite::Database& db, const std::string& command, const Json& args,
                          const std::optional<std::string>& user_id = std::nullopt);

// Whether `command` is one of the steps (matched whole and case-sensitively).
bool is_link_command(const std::string& command);

// A string member of `args`: Error("Missing argument: {key}") when `args` is no object or lacks it;
// "invalid type: ..., expected a string" when it holds anything else, null included.
std::string get_link_string_arg(const Json& args, const char* key);

// The member `amount` as a number: "Missing argument: amount", or "invalid type: ..., expected f64".
double get_link_amount_arg(const Json& args);

}  // namespace plixa
