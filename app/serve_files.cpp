/*
 * Answers the browser's request for a saved file. A parameter picks one of two lookups, the file
 * found is read whole into memory, and its type decides whether it opens in the tab or is
 * downloaded. A lookup that throws and a file that cannot be read both end in a 404 with a
 * plain-text reason, so the success headers are set only once the bytes have been read.
 */
#include "app/serve_files.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "core/exchange/attachments.h"
#include "core/exchange/files.h"
#include "core/util/error.h"

namespace plixa {

namespace {

constexpr uintmax_t kMaxServedFile = 512ull * 1024 * 1024;

// filename*=UTF-8''... with every byte outside the plain set percent-encoded.
std::string disposition(const char* how, const std::string& name) {
  // The unsigned char matters: a byte above 127 must format as two hex digits, not as a negative
  // number. "é" in UTF-8 becomes "%C3%A9" and a space "%20".
  std::string encoded;
  for (unsigned char c : name) {
    bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    encoded += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
  }
  return fmt::format("{}; filename*=UTF-8''{}", how, encoded);
}

}  // namespace

void serve_saved_file(AppState& state, const httplib::Request& req, httplib::Response& res) {
  std::filesystem::path file;
  try {
    if (req.has_param("attachment")) {
      DbLock db(state);
      file = openable_attachment(db.conn(), state.data_dir, req.get_param_value("attachment"));
    } else {
      file = downloadable_saved_file(FileRoots{state.data_dir, state.pdf_dir}, req.get_param_value("path"));
    }
  } catch (const std::exception& e) {
    res.status = 404;
    res.set_content(e.what(), "text/plain; charset=utf-8");
    return;
  }
  // The error_code form reports failure through ec instead of throwing, since this call stands
  // outside the try block. A file of exactly 512 MiB still passes.
  std::error_code ec;
  uintmax_t size = std::filesystem::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  if (ec || size > kMaxServedFile || !in) {
    res.status = 404;
    res.set_content("The saved file could not be read", "text/plain; charset=utf-8");
    return;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();

  const std::string name = file.filename().string();
  const std::string mime = attachment_mime_type(name);
  // What a browser shows itself opens in the tab; everything else is a download. Nothing served here may run
  // script in the page's origin.
  const bool shown = mime == "application/pdf" || mime == "image/png" || mime == "image/jpeg" || mime == "image/gif" ||
                     mime == "text/plain";
  res.set_header("Content-Disposition", disposition(shown ? "inline" : "attachment", name));
  // Keeps the browser from guessing another type than the one declared, on which the choice
  // between tab and download rests.
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Cache-Control", "no-store");
  if (mime != "application/pdf") res.set_header("Content-Security-Policy", "sandbox; default-src 'none'");
  res.set_content(bytes.str(), mime == "text/plain" ? "text/plain; charset=utf-8" : mime);
}

}  // namespace plixa
