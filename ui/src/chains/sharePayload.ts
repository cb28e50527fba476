// The text that carries a record or a chain in a QR code: "QVLQR:" followed by the standard Base64 (with
// padding) of the UTF-8 bytes of the JSON text of one compact object. Its member `t` tells the kind:
// "e" a record (`v` view, `id`, `l` label), "c" a chain (`n` name, `p` persona, `s` compact steps),
// "ec" a record and a chain, "f" a form prefill (`v` view, `f` field values). The page writes "e" and "c"
// and reads all four; any other kind is still a payload (the scan box consumes it and does nothing).

export const SHARE_PREFIX = "QVLQR:";

/** What a step of a chain carries that a QR code keeps (field focus, conditions and branches stay home). */
export interface ShareableStep {
  type?: string;
  view?: string;
  entityId?: string;
  actionText?: string;
  label: string;
}

export type CompactStep = { t: "a"; v: string; a: string; l?: string } | { t: "n"; v: string; id?: string; l?: string };

export type EntityPayload = { t: "e"; v: string; id: string; l?: string };
export type ChainPayload = { t: "c"; n: string; p: string; s: CompactStep[] };
export type EntityChainPayload = { t: "ec"; v: string; id: string; l?: string; n: string; s: CompactStep[] };
export type PrefillPayload = { t: "f"; v: string; f: Record<string, unknown> };
/** A decoded payload: one of the four kinds, or an object of some other kind (members unchecked). */
export type SharePayload = EntityPayload | ChainPayload | EntityChainPayload | PrefillPayload | { t: string; [member: string]: unknown };

/** A navigation or action step as the chain record holds it (what expanding a compact step gives). */
export type ExpandedStep = { type: "action"; view: string; actionText: string; label: string } | { type: "navigate"; view: string; entityId?: string; label: string };

const BASE64 = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

function toBase64(text: string): string {
  let binary = "";
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary);
}

/** The UTF-8 text of strict RFC 4648 Base64, or null for anything else (bad letters, missing padding,
 *  bytes that are not UTF-8). */
function fromBase64(text: string): string | null {
  if (!BASE64.test(text)) return null;
  const binary = atob(text);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

/** The payload text of a compact object. */
export function encodeSharePayload(payload: SharePayload): string {
  return SHARE_PREFIX + toBase64(JSON.stringify(payload));
}

/** The compact object a text carries, or null when the text is not a payload: it must begin with the
 *  prefix exactly as written (case counts), and the rest must be Base64 of UTF-8 JSON of an object whose
 *  `t` is a text. */
export function decodeSharePayload(text: string): SharePayload | null {
  if (!text.startsWith(SHARE_PREFIX)) return null;
  const json = fromBase64(text.slice(SHARE_PREFIX.length));
  if (json === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(json);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const t = (value as { t?: unknown }).t;
  return typeof t === "string" ? (value as SharePayload) : null;
}

/** The record payload of a detail screen; the label is left out when there is none. */
export function entityPayload(view: string, id: string, label?: string): EntityPayload {
  return label ? { t: "e", v: view, id, l: label } : { t: "e", v: view, id };
}

/** The chain payload: its name, persona and compact steps. */
export function chainPayload(chain: { name: string; persona: string; steps: readonly ShareableStep[] }): ChainPayload {
  return { t: "c", n: chain.name, p: chain.persona, s: chain.steps.map(compactStep) };
}

/** A step in its compact form: an action keeps its view, action text and label; anything else (a step
 *  without a type counts as navigation) its view, record and label. An empty label is left out. */
export function compactStep(step: ShareableStep): CompactStep {
  const label = step.label ? { l: step.label } : {};
  if (step.type === "action") return { t: "a", v: step.view ?? "", a: step.actionText ?? "", ...label };
  return { t: "n", v: step.view ?? "", ...(step.entityId ? { id: step.entityId } : {}), ...label };
}

const text = (v: unknown): string | undefined => (typeof v === "string" ? v : undefined);

/** The chain step of a compact step; a missing label becomes "Click: {action}" or the view id. */
export function expandStep(compact: CompactStep): ExpandedStep {
  const view = text(compact.v) ?? "";
  const label = text(compact.l);
  if (compact.t === "a") {
    const actionText = text(compact.a) ?? "";
    return { type: "action", view, actionText, label: label ?? `Click: ${actionText}` };
  }
  const id = text((compact as { id?: unknown }).id);
  return { type: "navigate", view, ...(id !== undefined ? { entityId: id } : {}), label: label ?? view };
}

/** The steps of a scanned chain's `s`: entries that are not objects are passed over. */
export function expandSteps(steps: unknown): ExpandedStep[] {
  if (!Array.isArray(steps)) return [];
  return steps.filter((s): s is CompactStep => typeof s === "object" && s !== null && !Array.isArray(s)).map(expandStep);
}

/** The line shown for a decoded payload, or null for a kind the page does not know. */
export function describeSharePayload(payload: SharePayload): string | null {
  const p = payload as Record<string, unknown>;
  const str = (v: unknown) => (typeof v === "string" ? v : v === undefined || v === null ? "" : String(v));
  const labelOrId = () => str(p.l) || str(p.id);
  switch (payload.t) {
    case "e":
      return `Entity: ${labelOrId()} (${str(p.v)})`;
    case "c":
      return `Chain: ${str(p.n)}`;
    case "ec":
      return `${labelOrId()} + Chain: ${str(p.n)}`;
    case "f": {
      const fields = typeof p.f === "object" && p.f !== null ? Object.keys(p.f) : [];
      return `Prefill ${str(p.v)}: ${fields.join(", ")}`;
    }
    default:
      return null;
  }
}
