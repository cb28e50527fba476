// The pieces the ledger screens share: a figure in its cell (tabular digits, negative figures marked),
// the error line, the print button, the empty row, the date field and the runner of one call.
import { useState } from "react";
import { errorText } from "../lib/bridge";
import { isNegative, money } from "./ledgerFormat";

/** A statement figure: every statement writes amounts alike, two decimals without a currency sign. */
export function Amount({ value, bold = false }: { value: unknown; bold?: boolean }) {
  const neg = isNegative(value);
  return (
    <span className={`acct-amount${neg ? " acct-neg" : ""}${bold ? " acct-strong" : ""}`} data-negative={neg || undefined}>
      {money(value)}
    </span>
  );
}

/** A debit or credit shown only when above zero. */
export function PositiveAmount({ value }: { value: unknown }) {
  return typeof value === "number" && value > 0 ? <Amount value={value} /> : null;
}

export function ErrorLine({ text }: { text: string | null | undefined }) {
  return text ? (
    <div className="acct-error" role="alert">
      {text}
    </div>
  ) : null;
}

/** The print button of a statement: prints the page with the print stylesheet (only the statement shows). */
export function PrintButton() {
  return (
    <button type="button" className="btn acct-noprint" onClick={() => window.print()}>
      Print
    </button>
  );
}

/** The table row that stands in for no rows. */
export function EmptyRow({ span, text }: { span: number; text: string }) {
  return (
    <tr>
      <td colSpan={span} className="acct-empty">
        {text}
      </td>
    </tr>
  );
}

export function DateField({ label, value, onChange }: { label: string; value: string; onChange(v: string): void }) {
  return (
    <label>
      {label}
      <input type="date" value={value} onChange={(e) => onChange(e.target.value)} />
    </label>
  );
}

/** One call at a time with its busy flag and its failure's message: `run` clears the message, awaits the
 *  call and keeps its failure as text. Resolves true when the call succeeded. */
export function useRunner() {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const run = async (call: () => Promise<unknown>, failed: (message: string) => string = (m) => m): Promise<boolean> => {
    setBusy(true);
    setError(null);
    try {
      await call();
      return true;
    } catch (e) {
      setError(failed(errorText(e)));
      return false;
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, setError, run };
}
