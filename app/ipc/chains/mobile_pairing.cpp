// The mobile link's commands: pairing a device (the reply the settings card turns into a QR code), setting the
// token directly, the page's mirror of its chain list and the count of cached chains.
#include <mutex>
#include <shared_mutex>

#include "app/ipc/dispatcher.h"
#include "app/mobile_link.h"
#include "app/mobile_server.h"
#include "core/board/domain_event.h"
#include "core/platform/log.h"
#include "core/util/clock.h"

namespace plixa {
namespace {

constexpr auto kPairingLifetime = std::chrono::hours(24 * 365);

void register_mobile_link(CommandTable& t) {
  // The pairing is kept in memory only, as the token's digest: no row is written for it (the sessions table
  // would need a user of its own, and nothing would read it).
  t.on("generate_pairing_qr", [](AppState* state, const Args&) -> Json {
    // A device given this instance's address while another program holds the port would reach that one.
    if (auto why = mobile_server_unavailable(*state)) throw Error(*why);
    const std::string address = local_network_address();
    const std::string token = new_pairing_token();
    const TimePoint expires = now() + kPairingLifetime;
    pair_mobile_token(*state->mobile_token, token, expires);  // a broken lock keeps the old token
    return Json{{"url", fmt::format("http://{}:{}", address, mobile_server_port(*state))},
                {"token", token},
                {"expires_at", format_instant(expires, "+00:00")}};
  });

  t.on("set_mobile_token", [](AppState* state, const Args& a) -> Json {
    const std::string token = a.text("token");
    if (auto weak = weak_token_reason(token)) throw Error(*weak);
    if (!store_mobile_token(*state->mobile_token, token, std::nullopt)) throw Error("Token lock poisoned");
    LOG_INFO("[Chain] mobile token updated");
    return nullptr;
  });

  t.on("sync_chains", [](AppState* state, const Args& a) -> Json {
    const std::string text = a.text("chainsJson");
    std::vector<Json> chains;
    try {
      chains = parse_chain_list(text);
    } catch (const std::exception& e) {
      throw Error(std::string("Invalid chains JSON: ") + e.what());
    }
    const size_t count = chains.size();
    if (!replace_chain_cache(*state->mobile_chains, std::move(chains))) throw Error("Cache lock poisoned");
    LOG_DEBUG("[Chain] synced {} chains to mobile cache", count);
    return nullptr;
  });

  t.on("get_chain_cache_count", [](AppState* state, const Args&) -> Json {
    std::shared_lock lock(state->mobile_chains->mutex);
    if (state->mobile_chains->poisoned) throw Error("Cache lock poisoned");
    return state->mobile_chains->value.chains.size();
  });
}

const CommandRegistration register_mobile_link_registered(register_mobile_link);

}  // namespace
}  // namespace plixa
