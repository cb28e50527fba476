// Every command the program answers, one record each: its name and owning domain, what a signed-in caller
// needs, where it runs, whether it takes the application state, and whether a chain step may call it and with
// which argument keys. The dispatcher, the faces, the chain step runner and the page's generated mode file all
// read these records; a handler file only attaches a handler to a recorded name.
#pragma once
#include <array>
#include <span>
#include <string_view>

#include "core/access/sessions.h"

namespace plixa {

enum class Mode { Sync, Async };

// What a chain step may send to a command: the argument keys the step reads, in the order it reads them. A key
// ending in "?" may be left out.
struct ChainStep {
  bool allowed = false;
  std::array<std::string_view, 2> args{};
};

struct CommandRecord {
  std::string_view name;
  // The domain that owns it: its handler is in app/ipc/<domain>/, its operation in core/<domain>/.
  std::string_view domain;
  // What a caller that sends a session id needs; Open: the dispatcher does not gate it.
  Access access = Access::Write;
  Mode mode = Mode::Sync;  // Async: runs on a worker thread, not the window's thread
  bool uses_state = true;  // takes AppState
  // Synchronous by the interface, but waits on the network: the faces still run it on a worker, so a slow
  // endpoint holds neither the window's thread nor the commands behind it.
  bool waits_on_network = false;
  // Synchronous, but its work is copying a file of any size (an attachment, or a whole database for a restore
  // or a reset): the window hands it to the pool too, so its main thread is not held meanwhile.
  bool copies_large_files = false;
  ChainStep chain{};

  constexpr CommandRecord asynchronous() const {
    CommandRecord r = *this;
    r.mode = Mode::Async;
    return r;
  }
  constexpr CommandRecord without_state() const {
    CommandRecord r = *this;
    r.uses_state = false;
    return r;
  }
  constexpr CommandRecord waiting_on_network() const {
    CommandRecord r = *this;
    r.waits_on_network = true;
    return r;
  }
  constexpr CommandRecord copying_large_files() const {
    CommandRecord r = *this;
    r.copies_large_files = true;
    return r;
  }
  constexpr CommandRecord chain_step(std::string_view first = {}, std::string_view second = {}) const {
    CommandRecord r = *this;
    r.chain = ChainStep{true, {first, second}};
    return r;
  }
};

// The 255 commands of the page's interface in the interface's groups, then the few the program adds beyond it
// (revoking a session, asking the local language model, the reports' pipeline figures over the whole database,
// uploading an attachment's bytes, registering a demo record, restoring a backup whose bytes the browser sent).
std::span<const CommandRecord> command_records();
std::span<const CommandRecord> interface_command_records();
std::span<const CommandRecord> extra_command_records();

// The record of a name, matched exactly; null for any other name.
const CommandRecord* find_command_record(std::string_view name);

// Whether a face runs the command on a worker: the asynchronous ones and those that wait on the network.
bool runs_on_worker(const CommandRecord& record);
bool runs_on_worker(std::string_view name);

// Whether the window hands the command to the pool rather than running it on its own thread: those that run on
// a worker and those that copy large files.
bool leaves_the_window_thread(const CommandRecord& record);

// Whether the dispatcher holds the command's values to their bounds (core/util/bounds.h): the commands that
// write; one that only reads is not held.
bool is_held_to_bounds(const CommandRecord& record);

// Whether the keys of the command's arguments that name a date hold calendar dates: the production board's
// dates are the planner's own texts.
bool takes_calendar_dates(const CommandRecord& record);

// Whether a session id sent with the command is checked with its access need: not for the open commands, nor
// for those that take no state (they never touch the database, so they have nothing to gate).
bool checks_the_session(const CommandRecord& record);

// The page's word for an access need: "read", "write", "admin" or "open".
std::string_view access_word(Access access);

}  // namespace plixa
