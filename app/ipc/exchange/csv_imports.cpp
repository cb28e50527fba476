// The CSV imports of customers, vendors and parts: the whole text of a file in `csvData`, the import's
// counts and row messages back. Bad rows are reported in the result, never as the command's error.
// preview_csv_import reads the same text as the import of its `kind` ("customers", "vendors", "parts") reads it
// and writes nothing.
#include "core/exchange/csv_imports.h"
#include "app/events.h"
#include "app/ipc/dispatcher.h"
#include "core/exchange/csv_preview.h"

namespace plixa {
namespace {

// A long import tells the page how many rows it has read ("csv-import-progress" {"rows": n}).
Handler importing(CsvImport import) {
  return [import](AppState* state, const Args& a) -> Json {
    const std::string& csv = a.text("csvData");
    // With a session id the rows' audit entries name its user; without one they are the local user's.
    auto user = a.caller();
    DbLock db(*state);
    return import_result_json(import(db.conn(), csv, user, [](uint64_t rows) {
      emit_event("csv-import-progress", Json{{"rows", rows}});
    }));
  };
}

void register_csv_imports(CommandTable& t) {
  t.on("import_customers_csv", importing(import_customers_csv));
  t.on("import_vendors_csv", importing(import_vendors_csv));
  t.on("import_parts_csv", importing(import_parts_csv));
  t.on("preview_csv_import", [](AppState*, const Args& a) -> Json {
    return csv_preview_json(preview_csv_import(a.text("csvData"), import_kind_named(a.text("kind"))));
  });
}

const CommandRegistration register_csv_imports_registered(register_csv_imports);

}  // namespace
}  // namespace plixa
