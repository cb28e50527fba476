// The back-posting command: entries for the documents that were made without one.
#include "core/ledger/sync_gl.h"
#include "app/ipc/dispatcher.h"

namespace plixa {
namespace {

void register_sync_gl(CommandTable& t) {
  t.on("sync_gl", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    return gl_sync_result_to_json(post_unposted_to_gl(db.conn()));
  });
}

const CommandRegistration register_sync_gl_registered(register_sync_gl);

}  // namespace
}  // namespace plixa
