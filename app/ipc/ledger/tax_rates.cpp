// The tax-rate commands of the settings card.
#include "core/ledger/tax_rates.h"
#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"

namespace plixa {
namespace {

// The description is the one field that may be null in the reply.
Json to_json(const TaxRate& r) {
  return Json{{"id", r.id},
              {"name", r.name},
              {"rate", r.rate},
              {"description", opt_json(r.description)},
              {"is_active", r.is_active},
              {"created_at", r.created_at}};
}

void register_tax_rates(CommandTable& t) {
  t.on("list_tax_rates", [](AppState* state, const Args& a) -> Json {
    bool include_inactive = a.opt_yes_no("includeInactive").value_or(false);
    DbLock db(*state);
    return json_array(list_tax_rates(db.conn(), include_inactive), to_json);
  });

  t.on("create_tax_rate", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct CreateTaxRate", [](RecordReader& r) {
      // The values fill the struct by position, so their order must match its members. A braced
      // list is evaluated left to right, so name is also read first.
      return CreateTaxRate{r.text("name"), r.number("rate"), r.opt_text("description")};
    });
    DbLock db(*state);
    // The new id is wrapped in an object, and the page reads it from the id field.
    return Json{{"id", create_tax_rate(db.conn(), input)}};
  });

  t.on("update_tax_rate", [](AppState* state, const Args& a) -> Json {
    auto input = a.record("input", "struct UpdateTaxRate", [](RecordReader& r) {
      // Only the id is required. An absent field and a null one both give an empty optional, so
      // the core cannot tell them apart.
      return UpdateTaxRate{r.text("id"), r.opt_text("name"), r.opt_number("rate"), r.opt_text("description"),
                           r.opt_yes_no("is_active")};
    });
    DbLock db(*state);
    update_tax_rate(db.conn(), input);
    // An update has nothing to report, so success is a null reply.
    return nullptr;
  });

  t.on("delete_tax_rate", by_id("id", delete_tax_rate));
}

const CommandRegistration register_tax_rates_registered(register_tax_rates);

}  // namespace
}  // namespace plixa
