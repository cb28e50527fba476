// The ledger as one QuickBooks IIF text: the active accounts, customers and vendors, then every journal entry
// as a general-journal transaction. Tab-separated fields, every line ending in a single line feed.
#pragma once
#include <SQLiteCpp/Database.h>

#include <string>

namespace plixa {

// Reads only. A tab or line break inside a stored value becomes a space, so a value never shifts the fields
// or lines after it. A row that cannot be read (a NULL or a non-text value where text is required, a
// non-number amount) is an error, as is any database error: no partial text is returned.
std::string build_quickbooks_iif(SQLite::Database& db);

}  // namespace plixa
