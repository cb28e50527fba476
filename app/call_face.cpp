#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "app/faces.h"
#include "app/ipc/dispatcher.h"
#include "app/startup.h"
#include "core/platform/paths.h"
#include "core/util/os_files.h"

namespace plixa {

namespace {

enum class Written { Ok, Closed, Failed };

// Writes all of `text` to standard output. A reader that has gone away (`| head`) is Closed: the program then
// stops answering and shuts down cleanly instead of being killed by the signal of the broken pipe.
Written write_stdout(const std::string& text) {
  int err = write_all(STDOUT_FILENO, text);
  return err == 0 ? Written::Ok : err == EPIPE ? Written::Closed : Written::Failed;
}

// Request lines from standard input, read in blocks straight from the descriptor: the standard stream, tied to C
// stdio, reads a long line (a CSV file in its arguments) one character at a time. A read returns what has
// arrived, so each line is answered as soon as it is whole.
class StdinLines {
 public:
  bool next(std::string& line) {
    for (;;) {
      if (const size_t end = pending_.find('\n', scanned_); end != std::string::npos) {
        if (end + 1 == pending_.size()) {
          // The line is all that has arrived (a long line most often is): it is handed over, not copied.
          pending_.resize(end);
          line.swap(pending_);
          pending_.clear();
        } else {
          line.assign(pending_, 0, end);
          pending_.erase(0, end + 1);
        }
        scanned_ = 0;
        return true;
      }
      scanned_ = pending_.size();
      if (done_) break;
      reserve_for_file();
      char block[65536];
      const ssize_t n = ::read(STDIN_FILENO, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        done_ = true;
        continue;
      }
      pending_.append(block, static_cast<size_t>(n));
    }
    if (pending_.empty()) return false;  // as getline: a last line without its newline still counts
    line.swap(pending_);
    pending_.clear();
    scanned_ = 0;
    return true;
  }

 private:
  // A file on standard input is read into room for the rest of it, taken once: the buffer then does not grow
  // step by step through copies of itself.
  void reserve_for_file() {
    if (sized_) return;
    sized_ = true;
    struct stat st;
    if (::fstat(STDIN_FILENO, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (at >= 0 && st.st_size > at) pending_.reserve(pending_.size() + static_cast<size_t>(st.st_size - at));
  }

  std::string pending_;
  bool sized_ = false;
  size_t scanned_ = 0;  // pending_ holds no newline before here
  bool done_ = false;
};

}  // namespace

int run_call_face(const std::optional<std::string>& command, const std::optional<std::string>& json_args) {
  ::signal(SIGPIPE, SIG_IGN);
  std::shared_ptr<AppState> state;
  try {
    state = setup_app(resolve_data_dir(), StartupOptions{false});
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
  int status = 0;
  if (command) {
    Json input = Json::object();
    if (json_args) {
      try {
        input = parse_json(*json_args);
      } catch (const std::exception& e) {
        std::cerr << "Invalid JSON arguments: " << e.what() << "\n";
        shutdown_app(*state);
        return 1;
      }
    }
    // A long reply goes out in pieces as it is written. A reader gone away stops the command; the program then
    // shuts down as when the whole reply could not be written.
    Written w = Written::Ok;
    int write_error = 0;
    auto write_out = [&](const std::string& text) {
      w = write_stdout(text);
      if (w != Written::Ok) write_error = errno;
    };
    const ReplyText::Reader out_piece = [&](const std::string& piece) {
      write_out(piece);
      if (w != Written::Ok) throw std::runtime_error("the result could not be written");
    };
    Reply r = dispatch_in_pieces(*command, input, state.get(), out_piece);
    if (r.ok) {
      std::string out = std::move(r.text);
      if (out.empty()) out = dump_json(r.value);
      write_out(out);  // the line's end apart: a long reply is not copied to make room for it
      if (w == Written::Ok) write_out("\n");
    } else if (w == Written::Ok) {
      std::cerr << r.error << "\n";
      status = 1;
    }
    if (w == Written::Failed) {
      std::cerr << "Cannot write the result: " << std::strerror(write_error) << "\n";
      status = 1;
    }
  } else {
    StdinLines lines;
    std::string line;
    while (lines.next(line)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      std::string out;
      try {
        Json req = parse_json(line);
        std::string name = req.value("command", "");
        Json a = req.contains("args") ? std::move(req["args"]) : Json::object();
        out = answer_text(dispatch(name, a, state.get()));
      } catch (const std::exception& e) {
        out = dump_json(Json{{"error", std::string("Invalid request line: ") + e.what()}});
      }
      out += '\n';
      Written w = write_stdout(out);
      if (w == Written::Closed) break;
      if (w == Written::Failed) {
        std::cerr << "Cannot write the answer: " << std::strerror(errno) << "\n";
        status = 1;
        break;
      }
    }
  }
  shutdown_app(*state);
  return status;
}

}  // namespace plixa
