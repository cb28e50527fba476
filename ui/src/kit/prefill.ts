// Form prefill from a scanned code: the scan box fires "qvl:prefill" on the document with the target and
// the fields, and the screen on show that listens for that target fills its form. A screen that is not
// shown hears nothing, and the view never changes for it.
import { useEffect, useRef } from "react";

export const PREFILL_EVENT = "qvl:prefill";

export type PrefillFields = Record<string, unknown>;

export interface PrefillDetail {
  view: string;
  fields: PrefillFields;
}

export function firePrefill(view: string, fields: PrefillFields): void {
  document.dispatchEvent(new CustomEvent<PrefillDetail>(PREFILL_EVENT, { detail: { view, fields } }));
}

/** While the calling screen is shown, hands it the fields of every prefill for `target`. */
export function usePrefill(target: string, handler: (fields: PrefillFields) => void): void {
  const current = useRef(handler);
  current.current = handler;
  useEffect(() => {
    const listener = (e: Event) => {
      const detail = (e as CustomEvent<PrefillDetail | null>).detail;
      if (!detail || detail.view !== target) return;
      const fields = detail.fields;
      current.current(fields && typeof fields === "object" && !Array.isArray(fields) ? fields : {});
    };
    document.addEventListener(PREFILL_EVENT, listener);
    return () => document.removeEventListener(PREFILL_EVENT, listener);
  }, [target]);
}

/** The form with each of `keys` that the prefill holds (and is not null) replaced, as text. */
export function prefilledForm<K extends string>(form: Record<K, string>, fields: PrefillFields, keys: readonly K[]): Record<K, string> {
  const next = { ...form };
  for (const key of keys) {
    const value = fields[key];
    if (value !== null && value !== undefined) next[key] = typeof value === "object" ? JSON.stringify(value) : String(value);
  }
  return next;
}
