// Small pieces the sales screens share: the next-step tip after an action, the status line that clears
// itself, the part number that opens the part, a document's lines with their totals, and the print
// buttons' work.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../lib/bridge";
import { formatMoney, num } from "../lib/format";
import type { CompanyHeading, DrawDocument } from "../lib/pdf";
import { savePdfAndOpen } from "../kit/savePdfAndOpen";
import type { Tone } from "../records/DetailBlocks";
import { SelectField } from "../kit/dialogs";
import { ActionIcon } from "../kit/icons";
import { useCompanyStore } from "../master_data/companyStore";
import { useErpStore } from "../stores/erpStore";
import { toast } from "../stores/toastStore";
import type { DocumentLine } from "./commands";

/** Draft and closed orders muted, open ones in the accent colour, shipped ones in the success colour. */
export const ORDER_STATUS_TONES: Record<string, Tone> = { draft: "muted", open: "accent", shipped: "green", closed: "muted" };

export const TIP_MS = 12_000;
export const STATUS_MS = 4_000;

export interface Tip {
  message: string;
  actionLabel: string;
  onAction(): void;
}

/** A banner with a light bulb, the message, one action and "✕"; either button hides it, and so do 12 s. */
export function NextStepTip({ tip, onDismiss }: { tip: Tip | null; onDismiss(): void }) {
  useEffect(() => {
    if (!tip) return;
    const timer = setTimeout(onDismiss, TIP_MS);
    return () => clearTimeout(timer);
  }, [tip, onDismiss]);
  if (!tip) return null;
  return (
    <div className="sales-tip" role="status" data-testid="next-step-tip">
      <ActionIcon name="bulb" size={16} />
      <span className="sales-tip__text">{tip.message}</span>
      <button
        type="button"
        className="btn btn-primary"
        onClick={() => {
          onDismiss();
          tip.onAction();
        }}
      >
        {tip.actionLabel}
      </button>
      <button type="button" className="btn sales-tip__close" aria-label="Dismiss" onClick={onDismiss}>
        ✕
      </button>
    </div>
  );
}

/** The last action's message, cleared 4 s after it was set. */
export function useStatusLine(): [string, (message: string) => void] {
  const [message, setMessage] = useState("");
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const show = useCallback((text: string) => {
    clearTimeout(timer.current);
    setMessage(text);
    timer.current = setTimeout(() => setMessage(""), STATUS_MS);
  }, []);
  return [message, show];
}

/** Green, or red when the message begins with "Error". */
export function StatusLine({ message }: { message: string }) {
  if (!message) return null;
  const failed = message.startsWith("Error");
  return (
    <div className={failed ? "sales-status sales-status--error" : "sales-status"} role={failed ? "alert" : "status"} data-testid="status-line">
      {message}
    </div>
  );
}

/** A part number that opens the parts view on that part, without selecting the row it sits in. */
export function PartLink({ partNumber, partId }: { partNumber: unknown; partId: unknown }) {
  if (typeof partNumber !== "string" || partNumber === "" || typeof partId !== "string" || partId === "") return <>—</>;
  return (
    <button
      type="button"
      className="hv-linkbtn mono"
      onClick={(e) => {
        e.stopPropagation();
        useErpStore.getState().navigateToEntity("parts", partId);
      }}
    >
      {partNumber}
    </button>
  );
}

/**
 * The print buttons' work: draw a document from the company record and the detail on screen, save it and
 * open it. Without a loaded company record nothing happens; `busy` names the document being made.
 */
export function usePrinting() {
  const company = useCompanyStore((s) => s.company);
  const [busy, setBusy] = useState<string | null>(null);
  const running = useRef(false);
  useEffect(() => {
    if (!useCompanyStore.getState().company) void useCompanyStore.getState().fetchCompany();
  }, []);
  const print = async (which: string, draw: (company: CompanyHeading) => DrawDocument, fileName: string, kind: string) => {
    if (!company || running.current) return;
    running.current = true;
    setBusy(which);
    try {
      await savePdfAndOpen(draw(company), fileName, kind);
    } catch (e) {
      toast.error(`PDF failed: ${errorText(e)}`);
    } finally {
      running.current = false;
      setBusy(null);
    }
  };
  return { busy, print };
}

/** An edit dialog's "Status" list of the statuses given by hand ([value, label]); a stored status outside
 *  them is shown first, capitalised, so opening the dialog changes nothing. */
export function StatusSelect({ statuses, value, onChange }: { statuses: readonly [string, string][]; value: string; onChange(value: string): void }) {
  const known = statuses.some(([v]) => v === value);
  return (
    <SelectField label="Status" value={value} onChange={onChange}>
      {!known && value !== "" && <option value={value}>{value.charAt(0).toUpperCase() + value.slice(1)}</option>}
      {statuses.map(([v, label]) => (
        <option key={v} value={v}>
          {label}
        </option>
      ))}
    </SelectField>
  );
}

/** A quote's, order's or invoice's figures as the back end priced them. */
export type DocumentFigures = { subtotal: unknown; tax: unknown; total: unknown };

/** The Subtotal, Tax and Total rows under a line table: the labels across `span` columns, the amounts
 *  in the column after, and `after` empty cells to fill the row. */
export function TotalsRows({ figures, span, after = 0 }: { figures: DocumentFigures; span: number; after?: number }) {
  const rows: [string, unknown, string][] = [
    ["Subtotal", figures.subtotal, "sales-sum-row sales-sum-row--first"],
    ["Tax", figures.tax, "sales-sum-row"],
    ["Total", figures.total, "sales-total-row"],
  ];
  return (
    <>
      {rows.map(([label, value, className]) => (
        <tr key={label} className={className} data-testid={`totals-${label}`}>
          <td colSpan={span} className="rec-num">
            {label}
          </td>
          <td className="rec-num">{formatMoney(num(value))}</td>
          {Array.from({ length: after }, (_, i) => (
            <td key={i} className="rec-actions" />
          ))}
        </tr>
      ))}
    </>
  );
}

/** A card of a quote's or invoice's lines (part, description, quantity, price, amount) with the totals. */
export function DocumentLinesCard({ title, lines, figures, rowTestId }: { title: string; lines: readonly DocumentLine[]; figures: DocumentFigures; rowTestId: string }) {
  return (
    <div className="card">
      <div className="card-header">{`${title} (${lines.length})`}</div>
      <div className="rec-table-wrap">
        <table className="rec-table rec-table--stacks sales-plain-table">
          <thead>
            <tr>
              <th>Part</th>
              <th>Description</th>
              <th className="rec-num">Qty</th>
              <th className="rec-num">Unit Price</th>
              <th className="rec-num">Total</th>
            </tr>
          </thead>
          <tbody>
            {lines.map((line) => (
              <tr key={line.id} data-testid={rowTestId}>
                <td>
                  <PartLink partNumber={line.part_number} partId={line.part_id} />
                </td>
                <td>{line.description || "—"}</td>
                <td className="rec-num" data-label="Qty">
                  {num(line.qty)}
                </td>
                <td className="rec-num" data-label="Unit Price">
                  {formatMoney(line.unit_price)}
                </td>
                <td className="rec-num" data-label="Total">
                  {formatMoney(line.line_total)}
                </td>
              </tr>
            ))}
            <TotalsRows figures={figures} span={4} />
          </tbody>
        </table>
      </div>
    </div>
  );
}
