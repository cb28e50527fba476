// Turning the text of a record form into the input a command takes.
/** The texts that are not empty, under their names; empty ones are left out (so an edit keeps them). */
export function filledTexts<F extends string>(form: { [field: string]: unknown }, fields: readonly F[]): Partial<Record<F, string>> {
  const out: Partial<Record<F, string>> = {};
  for (const f of fields) {
    const v = form[f];
    if (typeof v === "string" && v !== "") out[f] = v;
  }
  return out;
}

/** A number field: the number it reads as, or nothing when empty or not a number. */
export function parsedNumber(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : undefined;
}

/** A whole-number field: the whole number at the start of the text ("2.5" is 2), or nothing. */
export function parsedWhole(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) ? n : undefined;
}

/** A stored value as form text ("" for none). */
export function asText(value: unknown): string {
  return value === null || value === undefined ? "" : String(value);
}
