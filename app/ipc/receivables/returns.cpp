// Return authorization commands: the returns with their lines and states, and the receipt of the goods.
#include "core/receivables/returns.h"
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "core/receivables/return_receipts.h"

namespace plixa {
namespace {

// Shared by create_rma, list_rmas and get_rma_detail, so a key added or renamed here changes the
// answer of all three.
Json rma_json(const Rma& r) {
  return Json{{"id", r.id},
              {"rma_number", r.rma_number},
              {"customer_id", r.customer_id},
              {"customer_name", r.customer_name},
              {"status", r.status},
              {"original_so_id", opt_json(r.original_so_id)},
              {"notes", opt_json(r.notes)},
              {"created_at", r.created_at}};
}

Json rma_line_json(const RmaLine& l) {
  return Json{{"id", l.id},
              {"rma_id", l.rma_id},
              {"part_id", opt_json(l.part_id)},
              {"part_number", opt_json(l.part_number)},
              {"part_description", opt_json(l.part_description)},
              {"quantity", l.quantity},
              {"unit_price", l.unit_price},
              {"reason", opt_json(l.reason)}};
}

void register_returns(CommandTable& t) {
  // The input is decoded before the lock is taken, so a call with a bad record fails without
  // waiting for the database.
  t.on("create_rma", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreateRma", [](RecordReader& r) {
      return CreateRma{r.text("customer_id"), r.opt_text("original_so_id"), r.opt_text("notes")};
    });
    DbLock db(*state);
    return rma_json(create_rma(db.conn(), input));
  });

  t.on("add_rma_line", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct AddRmaLine", [](RecordReader& r) {
      // Values are matched to the members of AddRmaLine by position, so this order must follow its
      // declaration. Braced initializers run left to right, which makes rma_id the first field to
      // be checked.
      return AddRmaLine{r.text("rma_id"), r.opt_text("part_id"), r.number("quantity"), r.number("unit_price"),
                        r.opt_text("reason")};
    });
    DbLock db(*state);
    return add_rma_line(db.conn(), input);
  });

  // The argument key here is "lineId", while the three commands that follow take the return's own
  // id under "id".
  t.on("remove_rma_line", by_id("lineId", remove_rma_line));

  t.on("authorize_rma", by_id("id", authorize_rma));

  t.on("receive_rma", by_id("id", receive_rma));

  t.on("close_rma", by_id("id", close_rma));

  t.on("list_rmas", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    Json out = Json::array();
    for (const Rma& r : list_rmas(db.conn())) out.push_back(rma_json(r));
    return out;
  });

  t.on("get_rma_detail", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    DbLock db(*state);
    RmaDetail d = get_rma_detail(db.conn(), id);
    Json out{{"credit_issued", d.credit_issued}};
    // Kept in a named variable because items() refers to the object it is called on; a temporary
    // in the loop header could be gone before the first pass.
    const Json header = rma_json(d.header);
    // The header fields go flat into the answer, beside "lines" and "goods_received". A header key
    // named "credit_issued" would overwrite the value set above.
    for (const auto& [key, value] : header.items()) out[key] = value;
    Json lines = Json::array();
    for (const RmaLine& l : d.lines) lines.push_back(rma_line_json(l));
    out["lines"] = std::move(lines);
    out["goods_received"] = d.goods_received;
    return out;
  });
}

// Constructed during static initialization. Nothing else here refers to register_returns, so
// without this object the commands would not be registered.
const CommandRegistration register_returns_registered(register_returns);

}  // namespace
}  // namespace plixa
