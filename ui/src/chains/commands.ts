// Chain schedules, shared chains, the mobile link, chain steps and webhooks: each command's arguments and its result.
import type { Command, NoArgs } from "../lib/commands/command";

/** A chain run by the clock. Saved as it is sent (also as an array of its ten values in this order). */
export interface ChainSchedule {
  id: string;
  chain_id: string;
  /** "local" (a chain of this page's store) or "shared" (the shared library's id). */
  chain_source: string;
  /** An interval text: "every_" then a count and s, m, h or d ("every_4h"). */
  cron_expr: string;
  enabled: boolean;
  /** The latest firing's time, which also names that firing. */
  last_run_at: string | null;
  last_run_status: string | null;
  /** An earliest time for the next firing. */
  next_run_at: string | null;
  created_at: string;
  created_by: string | null;
}

/** The outcomes the page reports for a fired schedule; "skipped": not run, because the user skipped it while it
 *  waited or switched its schedule off. */
export type ScheduledRunStatus = "completed" | "failed" | "deferred" | "needs_operator" | "skipped";

/** A chain of the shared library. Sent as it is (also as an array of its values in this order); the version
 *  sent is not used: the answer carries the version stored. */
export interface SharedChain {
  id: string;
  name: string;
  description: string;
  persona: string;
  folder: string;
  entity_scope: string | null;
  /** The steps as JSON text. */
  steps_json: string;
  /** The graph as JSON text, for graph chains. */
  graph_json: string | null;
  created_by: string | null;
  created_at: string;
  updated_at: string;
  use_count: number;
  version: number;
}

/** What the companion app needs to connect: the address, the token and when the token expires. */
export interface PairingCode {
  url: string;
  token: string;
  expires_at: string;
}

export interface Webhook {
  id: string;
  name: string;
  url: string;
  /** Never sent back: the stored secret goes with deliveries only. */
  secret: null;
  /** "*" for every event, else the event keys joined by ",". */
  events: string;
  enabled: boolean;
  created_at: string;
  /** What this program's deliveries to it came to since it started. */
  delivery?: WebhookDelivery;
}

export interface WebhookDelivery {
  last_delivery_at: string | null;
  delivered: number;
  failures: number;
  dropped: number;
  waiting: number;
}

/** A new webhook (also as an array of its four values in this order). */
export interface NewWebhook {
  name: string;
  url: string;
  secret?: string | null;
  events: string;
}

/** An event a webhook can be registered for. */
export interface WebhookEvent {
  key: string;
  label: string;
}

export interface ChainCommands {
  /** True when this call claimed the firing. */
  begin_scheduled_run: Command<{ id: string; dispatchedAt: string }, boolean>;
  create_webhook: Command<{ input: NewWebhook }, Webhook>;
  delete_chain_schedule: Command<{ id: string }, null>;
  delete_shared_chain: Command<{ id: string }, null>;
  delete_webhook: Command<{ id: string }, null>;
  /** Runs one step (a command of the step list) once per request key; the answer is the step's own. */
  execute_link_action: Command<{ command: string; args: unknown; requestKey: string; sessionId?: string }, unknown>;
  /** False when that firing is not running. */
  finish_scheduled_run: Command<{ id: string; dispatchedAt: string; status: ScheduledRunStatus }, boolean>;
  generate_pairing_qr: Command<NoArgs, PairingCode>;
  get_chain_cache_count: Command<NoArgs, number>;
  /** The use count after it; 0 when there is no such chain. */
  increment_shared_chain_use: Command<{ id: string }, number>;
  list_chain_schedules: Command<NoArgs, ChainSchedule[]>;
  list_shared_chains: Command<NoArgs, SharedChain[]>;
  list_webhook_events: Command<NoArgs, WebhookEvent[]>;
  list_webhooks: Command<NoArgs, Webhook[]>;
  save_chain_schedule: Command<{ schedule: ChainSchedule }, ChainSchedule>;
  save_shared_chain: Command<{ chain: SharedChain }, SharedChain>;
  set_mobile_token: Command<{ token: string }, null>;
  /** `chainsJson`: the page's chain list as JSON text. */
  sync_chains: Command<{ chainsJson: string }, null>;
  /** "HTTP {status}" when the endpoint answered. */
  test_webhook: Command<{ url: string; secret?: string | null }, string>;
  toggle_chain_schedule: Command<{ id: string; enabled: boolean }, null>;
  toggle_webhook: Command<{ id: string; enabled: boolean }, null>;
}
