// What a stock movement's reference names, in the words of the screens that made it. A movement keeps the id
// of the document that caused it (a purchase order or one of its lines, a sales-order line, a shipment, a
// return, a production report); the part's history shows that document's number in its place.
#pragma once
#include <SQLiteCpp/Database.h>

#include <map>
#include <string>
#include <vector>

namespace plixa {

// The number of the document each reference names: "PO-1001", "SO-1001", "SH-1001", "RMA-1001" or, for a
// production report, its work order's "WO-1001". References that name no document (free text typed with a
// manual movement, a document since deleted) are left out of the answer.
std::map<std::string, std::string> stock_reference_numbers(SQLite::Database& db,
                                                           const std::vector<std::string>& references);

}  // namespace plixa
