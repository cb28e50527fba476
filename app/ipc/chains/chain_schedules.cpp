// Commands of chain schedules: the settings panel's list, save, delete and toggle, and the page's claim and
// outcome of a fired run. Each reads its arguments first, then holds the database lock to its reply.
#include "core/chains/chain_schedules.h"

#include "app/ipc/dispatcher.h"
#include "app/ipc/handler_kit.h"
#include "app/ipc/record_arrays.h"

namespace plixa {
namespace {

// Reads chain schedules sent by the page, passes them to the core's checks and storage, and
// returns them as JSON. read_schedule and to_json name the same ten fields, so a listed schedule
// has the shape that a save expects; a new field belongs in both. The begin and finish commands
// take the same id and dispatchedAt, and finish adds the run's status.
ChainSchedule read_schedule(const Args& a) {
  return positional_record(
      a, "schedule", "struct ChainSchedule",
      {"id", "chain_id", "chain_source", "cron_expr", "enabled", "last_run_at", "last_run_status", "next_run_at",
       "created_at", "created_by"},
      [](RecordReader& r) {
        // Filled by position, with several neighbouring fields of the same type, so the order here
        // must follow the struct's members and not merely compile.
        return ChainSchedule{
            r.text("id"),         r.text("chain_id"),        r.text("chain_source"),        r.text("cron_expr"),
            r.yes_no("enabled"),  r.opt_text("last_run_at"), r.opt_text("last_run_status"), r.opt_text("next_run_at"),
            r.text("created_at"), r.opt_author("created_by")};
      });
}

Json to_json(const ChainSchedule& s) {
  return Json{{"id", s.id},
              {"chain_id", s.chain_id},
              {"chain_source", s.chain_source},
              {"cron_expr", s.cron_expr},
              {"enabled", s.enabled},
              {"last_run_at", opt_json(s.last_run_at)},
              {"last_run_status", opt_json(s.last_run_status)},
              {"next_run_at", opt_json(s.next_run_at)},
              {"created_at", s.created_at},
              {"created_by", opt_json(s.created_by)}};
}

void register_chain_schedules(CommandTable& t) {
  t.on("list_chain_schedules", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    return json_array(list_chain_schedules(db.conn()), to_json);
  });
  t.on("save_chain_schedule", [](AppState* state, const Args& a) -> Json {
    ChainSchedule s = read_schedule(a);
    // The result is not used, so the check can refuse a schedule only by throwing; it does so
    // before the lock is taken and anything is written.
    check_chain_schedule(s);
    DbLock db(*state);
    save_chain_schedule(db.conn(), s);
    // Built from the record that was saved, so with a session the page gets back the signed-in
    // name in created_by and not the text it sent.
    return to_json(s);
  });
  t.on("delete_chain_schedule", by_id("id", delete_chain_schedule));
  t.on("toggle_chain_schedule", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    bool enabled = a.yes_no("enabled");
    DbLock db(*state);
    toggle_chain_schedule(db.conn(), id, enabled);
    return nullptr;
  });
  t.on("begin_scheduled_run", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    auto dispatched_at = a.text("dispatchedAt");
    DbLock db(*state);
    return begin_scheduled_run(db.conn(), id, dispatched_at);
  });
  t.on("finish_scheduled_run", [](AppState* state, const Args& a) -> Json {
    auto id = a.text("id");
    auto dispatched_at = a.text("dispatchedAt");
    auto status = a.text("status");
    // Checked ahead of the lock, so a refused status never reaches the database.
    check_scheduled_run_status(status);
    DbLock db(*state);
    return finish_scheduled_run(db.conn(), id, dispatched_at, status);
  });
}

const CommandRegistration register_chain_schedules_registered(register_chain_schedules);

}  // namespace
}  // namespace plixa
