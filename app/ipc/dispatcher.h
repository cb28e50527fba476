// The one door from every face to the commands: exact-name lookup, then the handler.
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ipc/args.h"
#include "app/ipc/command_records.h"
#include "core/access/sessions.h"
#include "core/util/json.h"

namespace plixa {

// A handler reads its arguments, does its work and returns its JSON result; an exception is its error text.
// `state` is null only for commands that take no application state.
using Handler = std::function<Json(AppState* state, const Args& args)>;
// Where a handler of a long answer writes its result's JSON text as it reads the rows (as dump_json would write
// the same value), instead of building the value first. It appends to `text` and calls row_end() after each row:
// given a reader, the text written so far is handed to it there once it holds 64 KiB, so a reply of any length
// takes no more memory than that; without one, the whole text stays for the reply.
class ReplyText {
 public:
  using Reader = std::function<void(const std::string& piece)>;
  explicit ReplyText(const Reader* reader = nullptr) : reader_(reader) {}

  std::string text;
  void row_end() {
    if (reader_ && text.size() >= kPiece) {
      (*reader_)(text);
      text.clear();
    }
  }

 private:
  static constexpr size_t kPiece = 64 * 1024;
  const Reader* reader_;
};
using TextHandler = std::function<void(AppState* state, const Args& args, ReplyText& out)>;

// A text handler's JSON array of rows, written as they are read: `read(add)` hands each row to `add`, which
// appends it with `append(text, row)` after the comma before it and ends the row.
template <typename Row, typename Read>
void write_text_rows(ReplyText& out, void (*append)(std::string&, const Row&), Read read) {
  out.text += '[';
  bool first = true;
  read([&out, &first, append](const Row& row) {
    if (!first) out.text += ',';
    first = false;
    append(out.text, row);
    out.row_end();
  });
  out.text += ']';
}

// write_text_rows for rows read in one order and shown in another: each row's text is written as it is read and
// kept under `rank(row)`, then the texts go out the largest rank first, equal ranks in the order read (as SQLite's
// ORDER BY rank DESC over the same scan gives them). The whole list's text is held until then, in blocks of about
// a MiB so that it is never copied to grow.
template <typename Row, typename Rank, typename Read>
void write_text_rows_largest_first(ReplyText& out, void (*append)(std::string&, const Row&), Rank rank, Read read) {
  constexpr size_t kBlock = size_t{1} << 20;
  struct Piece {
    double rank;
    size_t block;
    size_t begin;
    size_t end;
  };
  std::vector<std::string> blocks;
  std::vector<Piece> pieces;
  read([&](const Row& row) {
    if (blocks.empty() || blocks.back().size() >= kBlock) blocks.emplace_back().reserve(kBlock + kBlock / 8);
    std::string& block = blocks.back();
    size_t begin = block.size();
    append(block, row);
    pieces.push_back({rank(row), blocks.size() - 1, begin, block.size()});
  });
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.rank > b.rank; });
  out.text += '[';
  bool first = true;
  for (const Piece& p : pieces) {
    if (!first) out.text += ',';
    first = false;
    out.text.append(blocks[p.block], p.begin, p.end - p.begin);
    out.row_end();
  }
  out.text += ']';
}

// A recorded command and the handler attached to it: one of the two kinds.
struct CommandSpec {
  const CommandRecord* record = nullptr;
  Handler handler;
  TextHandler text_handler;
  std::string_view source_file;  // where the handler was attached, as the compiler names it
};

class CommandTable {
 public:
  // Attaches the handler to a recorded name. std::logic_error for a name without a record, or one that has a
  // handler already.
  void on(std::string_view name, Handler handler, std::source_location where = std::source_location::current());
  void on_text(std::string_view name, TextHandler handler,
               std::source_location where = std::source_location::current());
  const CommandSpec* find(const std::string& name) const;
  std::vector<std::string> names() const;
  // The recorded names no handler is attached to, in record order.
  std::vector<std::string_view> unhandled() const;

 private:
  std::map<std::string, CommandSpec, std::less<>> entries_;
};

// The program's table, built once from every subsystem's registration; std::logic_error when a record has no
// handler.
const CommandTable& command_table();

// Each handler file registers its commands with one static object:
//   static const CommandRegistration reg([](CommandTable& t) { t.on("list_customers", ...); });
struct CommandRegistration {
  explicit CommandRegistration(void (*fn)(CommandTable&));
};

struct Reply {
  bool ok = false;
  Json value;         // on success
  std::string error;  // on failure: the message the page shows
  std::string text;   // on success of a text handler: the value as JSON text, `value` then null
};

// A successful reply's value as JSON text, as dump_json writes it.
std::string value_text(const Reply& r);
// A reply as the faces send it: {"ok":<value>} or {"error":"<message>"}.
std::string answer_text(const Reply& r);

// Runs a command to completion on the calling thread (asynchronous commands included).
Reply dispatch(const std::string& name, const Json& args, AppState* state);
// The same, with a text handler's result handed to `reader` in pieces as it is written and the last piece left in
// the reply's text (`call` writes a long reply out this way). A command that fails after a piece was handed on
// has given the reader the beginning of a value it never finishes; a reader that throws stops the command with
// its error.
Reply dispatch_in_pieces(const std::string& name, const Json& args, AppState* state, const ReplyText::Reader& reader);

// Runs a command and calls `done` with its reply: synchronous ones at once, asynchronous ones from a worker.
void dispatch_with_callback(const std::string& name, const Json& args, std::shared_ptr<AppState> state,
                            std::function<void(Reply)> done);

}  // namespace plixa
