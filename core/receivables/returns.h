// Return authorizations ("RMA-1001"): a customer may send goods back, optionally against the sales order they were
// shipped on, one line per returned item. States: "draft" -> "authorized" -> "received" (return_receipts.h), and
// "closed" from any of those three. Lines can be added and removed until the goods are received.
//
// A return counts as received, for the limits of later returns and for its credit, only when its goods came
// back: `rma_goods_received`. Closing a draft or authorized return ends it without either.
#pragma once
#include <SQLiteCpp/Database.h>

#include <optional>
#include <string>
#include <vector>

namespace plixa {

// The condition of rma_goods_received on a return_authorizations row aliased `r`, for queries over many returns.
inline constexpr const char kRmaGoodsReceivedSql[] =
    "(r.status = 'received' OR EXISTS(SELECT 1 FROM rma_receipts x WHERE x.rma_id = r.id))";

struct CreateRma {
  std::string customer_id;
  std::optional<std::string> original_so_id;
  std::optional<std::string> notes;
};

struct AddRmaLine {
  std::string rma_id;
  std::optional<std::string> part_id;
  double quantity = 0.0;
  double unit_price = 0.0;
  std::optional<std::string> reason;
};

struct Rma {
  std::string id;
  std::string rma_number;
  std::string customer_id;
  std::string customer_name;
  std::string status;
  std::optional<std::string> original_so_id;
  std::optional<std::string> notes;
  std::string created_at;
};

struct RmaLine {
  std::string id;
  std::string rma_id;
  std::optional<std::string> part_id;
  std::optional<std::string> part_number;
  std::optional<std::string> part_description;
  double quantity = 0.0;
  double unit_price = 0.0;
  std::optional<std::string> reason;
};

struct RmaDetail {
  double credit_issued = 0.0;
  Rma header;
  std::vector<RmaLine> lines;
  // The goods came back (received, or closed after a receipt): what a return credit needs.
  bool goods_received = false;
};

// A draft for the customer (active or not): Error("Customer not found"), then the number is taken, then the
// insert (an unknown order: "FOREIGN KEY constraint failed", the number stays used). The reply's created_at is
// the creation instant in RFC 3339 with its exact fraction; lists show the stored "YYYY-MM-DD HH:MM:SS".
Rma create_rma(SQLite::Database& db, const CreateRma& input);

// Returns the new line's id. Errors in this order: "Invalid return quantity or price", "RMA not found",
// "Cannot add lines to a received or closed RMA", then the texts and the part's foreign key.
std::string add_rma_line(SQLite::Database& db, const AddRmaLine& input);

// Error("RMA line not found") for an unknown line and for a line of a received or closed return.
void remove_rma_line(SQLite::Database& db, const std::string& line_id);

// Error("RMA not found or not in draft status").
void authorize_rma(SQLite::Database& db, const std::string& id);

// Error("RMA not found or already closed").
void close_rma(SQLite::Database& db, const std::string& id);

// The 500 newest returns; rows that do not read as their types are left out.
std::vector<Rma> list_rmas(SQLite::Database& db);

// Error("Query returned no rows") for an unknown id. Lines in the order they were added.
RmaDetail get_rma_detail(SQLite::Database& db, const std::string& id);

// Whether the return's goods were received: a receipt row, or the status "received" (returns received before
// receipt rows were kept). A return closed without receipt has neither.
bool rma_goods_received(SQLite::Database& db, const std::string& rma_id);

}  // namespace plixa
