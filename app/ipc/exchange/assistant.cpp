// The header search box's question mode asks the local language model through here; the answer is text or null.
#include "app/ipc/dispatcher.h"
#include "app/local_model.h"

namespace plixa {
namespace {

void register_assistant(CommandTable& t) {
  t.on("ask_local_model", [](AppState*, const Args& a) -> Json {
    std::optional<std::string> answer = ask_local_model(a.text("question"));
    return answer ? Json(*answer) : Json(nullptr);
  });
}

const CommandRegistration register_assistant_registered(register_assistant);

}  // namespace
}  // namespace plixa
