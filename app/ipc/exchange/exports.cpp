// The CSV exports of the record lists and the QuickBooks IIF export. They take no arguments, read the database
// under its lock through the writing of the file, and answer with the file's full path.
#include "core/exchange/exports.h"
#include "app/ipc/dispatcher.h"

namespace plixa {
namespace {

void register_exports(CommandTable& t) {
  for (const CsvExportCommand& e : csv_export_commands()) {
    CsvExport which = e.which;
    t.on(e.command, [which](AppState* state, const Args&) -> Json {
      DbLock db(*state);
      return export_csv(db.conn(), state->data_dir, which);
    });
  }
  t.on("export_quickbooks_iif", [](AppState* state, const Args&) -> Json {
    DbLock db(*state);
    return export_quickbooks_iif(db.conn(), state->data_dir);
  });
}

const CommandRegistration register_exports_registered(register_exports);

}  // namespace
}  // namespace plixa
