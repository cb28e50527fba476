// The chain bar's rules apart from its drawing: which chains sit on the bar, the context shown while a chain
// plays, and the checks of pasted chains. Whether a chain looks destructive is in destructive.ts.
import type { ChainContext } from "../../../chains/corvantiLinkStore";
import { stepLabel, type ChainRecord, type ChainStep } from "../../../chains/types";
import { chainBarViewName, viewTitle } from "../../../lib/views";

export const COLLAPSED_KEY = "quorvalinde-cl-bar-collapsed";
export const RESERVE_COLLAPSED = "22px";
export const RESERVE_FULL = "72px";
const BAR_CHIPS = 4;
const FILL_TO = 3;

/** The chips of the bar: the pinned chains in pin order, topped up to three with the most used others,
 *  at most four. */
export function barChains(links: readonly ChainRecord[], favorites: readonly string[]): ChainRecord[] {
  const byId = new Map(links.map((l) => [l.id, l] as const));
  const pinned = favorites.map((id) => byId.get(id)).filter((c): c is ChainRecord => c !== undefined);
  if (pinned.length < FILL_TO) {
    const others = links.filter((l) => !favorites.includes(l.id)).sort((a, b) => (b.useCount ?? 0) - (a.useCount ?? 0));
    pinned.push(...others.slice(0, FILL_TO - pinned.length));
  }
  return pinned.slice(0, BAR_CHIPS);
}

const PERSONA_COLOURS: Readonly<Record<string, string>> = {
  sales: "#5bc0eb",
  purchasing: "#f7a239",
  accounting: "#4ecdc4",
  production: "#a78bfa",
  inventory: "#ffd166",
};
export const personaColour = (persona: string | undefined) => PERSONA_COLOURS[(persona ?? "").toLowerCase()] ?? "#8892a4";
export const personaTag = (persona: string | undefined) => (persona ?? "").slice(0, 3).toUpperCase();

export interface ContextTag {
  tag: string;
  value: string;
}

const text = (v: unknown) => (v === undefined || v === null || v === "" ? "" : String(v));

/** The context values shown beside a playing chain. */
export function contextTags(context: ChainContext): ContextTag[] {
  const tags: ContextTag[] = [];
  const party = (tag: string, name: unknown, number: unknown) => {
    const label = text(name) || text(number);
    if (label) tags.push({ tag, value: text(number) ? `${label} (${text(number)})` : label });
  };
  party("CUST", context.customer_name, context.customer_number);
  party("VEND", context.vendor_name, context.vendor_number);
  for (const [tag, key] of [
    ["BOM", "bom_number"],
    ["Q", "quote_number"],
    ["SO", "so_number"],
    ["INV", "invoice_number"],
    ["PO", "po_number"],
    ["WO", "wo_number"],
  ] as const) {
    if (text(context[key])) tags.push({ tag, value: text(context[key]) });
  }
  return tags;
}

/** How the step strip names a step: a view by its chain-bar name, else by its title, never by its id. */
export function stripText(step: ChainStep): string {
  const label = stepLabel(step);
  if (step.type === "action") return `▶ ${step.actionText || label}`;
  return `→ ${(step.view && (chainBarViewName(step.view) ?? (viewTitle(step.view) || label || step.view))) || label}`;
}

/** The chains of a pasted exchange text, or the reason it is refused. */
export function readImport(raw: string): { chains: ChainRecord[] } | { error: string } {
  let value: unknown;
  try {
    value = JSON.parse(raw);
  } catch (e) {
    return { error: e instanceof Error ? e.message : String(e) };
  }
  if (!Array.isArray(value)) return { error: "Expected a JSON array of chains" };
  for (const entry of value) {
    if (typeof entry !== "object" || entry === null || Array.isArray(entry)) return { error: "Array contains a non-object entry" };
    const { name, steps } = entry as { name?: unknown; steps?: unknown };
    if (typeof name !== "string" || name.trim() === "") return { error: "Chain missing 'name'" };
    if (!Array.isArray(steps)) return { error: `Chain "${name}" missing 'steps' array` };
  }
  return { chains: value as ChainRecord[] };
}
