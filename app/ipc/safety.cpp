// The checks the page runs before deactivating a customer, vendor or part, and the restores that bring one
// back.
#include "app/ipc/dispatcher.h"
#include "core/commands/restores.h"
#include "core/commands/safety_checks.h"

namespace plixa {
namespace {

Handler checking(SafetyCheckResult (*check)(SQLite::Database&, const std::string&)) {
  return [check](AppState* st, const Args& a) -> Json {
    auto id = a.text("id");
    DbLock db(*st);
    auto result = check(db.conn(), id);
    return Json{{"warnings", result.warnings}, {"blocking", result.blocking}};
  };
}

Handler restoring(void (*restore)(SQLite::Database&, const std::string&)) {
  return [restore](AppState* st, const Args& a) -> Json {
    auto id = a.text("id");
    DbLock db(*st);
    restore(db.conn(), id);
    return nullptr;
  };
}

void register_safety(CommandTable& t) {
  t.read("check_customer_safety", checking(check_customer_safety));
  t.read("check_vendor_safety", checking(check_vendor_safety));
  t.read("check_part_safety", checking(check_part_safety));
  // Writes: a session sent with them must be allowed to change records.
  t.write("restore_customer", restoring(restore_customer));
  t.write("restore_vendor", restoring(restore_vendor));
  t.write("restore_part", restoring(restore_part));
}

const CommandRegistration reg(register_safety);

}  // namespace
}  // namespace plixa
