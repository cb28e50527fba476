// Chain schedules, shared chains, the mobile link, chain steps and webhooks: each command's arguments and its result.
import type { Untyped } from "./command";

export interface ChainCommands {
  begin_scheduled_run: Untyped;
  create_webhook: Untyped;
  delete_chain_schedule: Untyped;
  delete_shared_chain: Untyped;
  delete_webhook: Untyped;
  execute_link_action: Untyped;
  finish_scheduled_run: Untyped;
  generate_pairing_qr: Untyped;
  get_chain_cache_count: Untyped;
  increment_shared_chain_use: Untyped;
  list_chain_schedules: Untyped;
  list_shared_chains: Untyped;
  list_webhook_events: Untyped;
  list_webhooks: Untyped;
  save_chain_schedule: Untyped;
  save_shared_chain: Untyped;
  set_mobile_token: Untyped;
  sync_chains: Untyped;
  test_webhook: Untyped;
  toggle_chain_schedule: Untyped;
  toggle_webhook: Untyped;
}
