// Commands of the shared chain library: list, save with a version counter, delete and count a use. No session,
// savepoint or receipt: each is one statement or two under the database lock.
#include "core/chains/shared_chains.h"

#include <cstdint>
#include <limits>

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/record_arrays.h"

namespace plixa {
namespace {

// The exact range of int32_t, the type `use_count` and `version` are cast to after reading.
constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();

// The name list and the initialiser below follow the same order and must change together: most
// fields are text, so two swapped ones would still compile.
SharedChain read_chain(const Args& a) {
  return positional_record(a, "chain", "struct SharedChain",
                           {"id", "name", "description", "persona", "folder", "entity_scope", "steps_json",
                            "graph_json", "created_by", "created_at", "updated_at", "use_count", "version"},
                           [](RecordReader& r) {
                             // Braces evaluate from left to right, unlike call arguments, so the
                             // members are read in the order listed, `id` first.
                             return SharedChain{r.text("id"),
                                                r.text("name"),
                                                r.text("description"),
                                                r.text("persona"),
                                                r.text("folder"),
                                                r.opt_text("entity_scope"),
                                                r.text("steps_json"),
                                                r.opt_text("graph_json"),
                                                r.opt_author("created_by"),
                                                r.text("created_at"),
                                                r.text("updated_at"),
                                                static_cast<int32_t>(r.whole("use_count", "i32", kI32Min, kI32Max)),
                                                static_cast<int32_t>(r.whole("version", "i32", kI32Min, kI32Max))};
                           });
}

// Uses the same keys as read_chain. `steps_json` goes out as the string it is stored as, not as
// nested JSON.
Json to_json(const SharedChain& c) {
  return Json{{"id", c.id},
              {"name", c.name},
              {"description", c.description},
              {"persona", c.persona},
              {"folder", c.folder},
              {"entity_scope", opt_json(c.entity_scope)},
              {"steps_json", c.steps_json},
              {"graph_json", opt_json(c.graph_json)},
              {"created_by", opt_json(c.created_by)},
              {"created_at", c.created_at},
              {"updated_at", c.updated_at},
              {"use_count", c.use_count},
              {"version", c.version}};
}

void register_shared_chains(CommandTable& t) {
  t.on("list_shared_chains", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    // The array is complete before `db` leaves scope, so the rows are read and converted under the
    // lock.
    return json_array(list_shared_chains(db.conn()), to_json);
  });
  t.on("save_shared_chain", [](AppState* state, const Args& a) -> Json {
    // Decoded before the lock is taken, so a malformed chain fails without holding up the
    // database.
    SharedChain chain = read_chain(a);
    DbLock db(*state);
    // The version sent in is replaced by the one the save returns: if that is 4, the reply says 4.
    // The reply is built from this local record, not from a fresh read of the table.
    chain.version = save_shared_chain(db.conn(), chain);
    return to_json(chain);
  });
  t.on("delete_shared_chain", by_id("id", delete_shared_chain));
  t.on("increment_shared_chain_use", by_id("id", increment_shared_chain_use));
}

// Nothing in this file calls register_shared_chains directly; initialising this constant hands it
// over.
const CommandRegistration register_shared_chains_registered(register_shared_chains);

}  // namespace
}  // namespace plixa
