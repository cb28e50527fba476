// The served page's way to open a saved file: the browser fetches it (GET /files) and shows it in a new tab or
// downloads it, where the desktop window would start the desktop's opener instead.
//   GET /files?path=<saved file>         a document in one of the export folders (as save_export_file wrote it)
//   GET /files?attachment=<file path>    the stored copy of a recorded attachment
#pragma once
#include <httplib.h>

#include "app/app_state.h"

namespace plixa {

void serve_saved_file(AppState& state, const httplib::Request& req, httplib::Response& res);

}  // namespace plixa
