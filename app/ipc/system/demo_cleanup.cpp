// The workflow demo's back end: registering what the tour created, and clearing it away when the tour ends.
#include <fmt/format.h>

#include <array>

#include "app/ipc/dispatcher.h"
#include "core/system/demo_cleanup.h"

namespace plixa {
namespace {

// Used for both the length error and the reader, so either message names the same struct.
constexpr const char kInputStruct[] = "struct DemoCleanupInput";

// The fields in their declared order, which is also the order of the array form.
constexpr std::array<const char*, 11> kFields{"vendor_id",   "rod_id",   "cap_id", "actuator_id", "bom_id", "po_id",
                                              "customer_id", "quote_id", "so_id",  "invoice_id",  "wo_id"};

// Accepts an object or an array. An array must have exactly 11 values: the first becomes vendor_id
// and the last wo_id, while 10 values fail the call.
DemoCleanupInput read_input(const Args& a) {
  const Json& raw = a.any("input");
  // A copy, so replacing it below leaves `raw` intact for indexing.
  Json object = raw;
  if (raw.is_array()) {
    if (raw.size() != kFields.size())
      a.fail("input", invalid_length(raw.size(), fmt::format("{} with {} elements", kInputStruct, kFields.size())));
    object = Json::object();
    for (size_t i = 0; i < kFields.size(); ++i) object[kFields[i]] = raw[i];
  }
  try {
    RecordReader r(object, kInputStruct);
    DemoCleanupInput in;
    // Paired with kFields by index: slot 3 and name 3 are both actuator_id. A new field must go
    // into both lists at the same position, or ids end up in the wrong members.
    std::optional<std::string>* slots[] = {&in.vendor_id, &in.rod_id,     &in.cap_id,      &in.actuator_id,
                                           &in.bom_id,    &in.po_id,      &in.customer_id, &in.quote_id,
                                           &in.so_id,     &in.invoice_id, &in.wo_id};
    for (size_t i = 0; i < kFields.size(); ++i) *slots[i] = r.opt_text(kFields[i]);
    return in;
  } catch (const RecordError& e) {
    // The reader is used directly here, not through a.record, so its error has to be tied to
    // "input" by hand.
    a.fail("input", e.what());
  }
}

void register_demo_cleanup(CommandTable& t) {
  t.on("register_demo_record", [](AppState* state, const Args& a) -> Json {
    auto kind = a.text("kind");
    auto id = a.text("id");
    DbLock db(*state);
    register_demo_record(db.conn(), kind, id);
    return nullptr;
  });
  t.on("cleanup_demo", [](AppState* state, const Args& a) -> Json {
    // Decoded before locking, so malformed input never reaches cleanup_demo.
    auto input = read_input(a);
    DbLock db(*state);
    cleanup_demo(db.conn(), input);
    return nullptr;
  });
}

const CommandRegistration register_demo_cleanup_registered(register_demo_cleanup);

}  // namespace
}  // namespace plixa
