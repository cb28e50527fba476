// What a scanned share payload does: a record link opens its record, a form prefill goes to the screen on
// show, and a chain is handed to `askChain` (the scan box asks before anything runs). A text that does not
// decode is no payload, and the scan box searches the parts for it.
import { decodeSharePayload, expandSteps } from "../chains/sharePayload";
import type { NewChain } from "../chains/types";
import { useErpStore } from "../stores/erpStore";
import { isJsonObject } from "../lib/storage";
import { firePrefill } from "../kit/prefill";
import { isViewId } from "../lib/views";

const text = (v: unknown) => (typeof v === "string" ? v : "");

/** The chain a payload carries, as the chain list would keep it. */
export function scannedChain(payload: Record<string, unknown>, persona: string): NewChain {
  const name = text(payload.n);
  return { name, description: `Scanned chain: ${name}`, persona, folder: "Scanned", steps: expandSteps(payload.s), source: "auto" };
}

function openRecord(payload: Record<string, unknown>): void {
  const { v, id } = payload;
  if (isViewId(v) && typeof id === "string" && id !== "") useErpStore.getState().navigateToEntity(v, id);
}

/** Acts on a share payload; false when the text is not one. Every decoded payload counts as taken, also
 *  of a kind the page does not know. */
export function handleScannedPayload(code: string, askChain: (chain: NewChain) => void): boolean {
  const payload = decodeSharePayload(code) as Record<string, unknown> | null;
  if (!payload) return false;
  switch (payload.t) {
    case "e":
      openRecord(payload);
      break;
    case "c":
      askChain(scannedChain(payload, text(payload.p) || "Auto"));
      break;
    case "ec":
      openRecord(payload);
      askChain(scannedChain(payload, "Auto"));
      break;
    case "f":
      if (typeof payload.v === "string" && isJsonObject(payload.f)) firePrefill(payload.v, payload.f);
      break;
    default:
      break;
  }
  return true;
}
