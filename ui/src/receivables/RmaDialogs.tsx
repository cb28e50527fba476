// The returns screen's two modal cards: a new return authorization, and one return with its actions, credit
// and lines.
import { useEffect, useId, useState, type ReactNode } from "react";
import { errorText } from "../lib/bridge";
import { formatMoney, num } from "../lib/format";
import { useCanEdit } from "../access/permissions";
import { Backdrop, ConfirmDialog, requiredText } from "../kit/dialogs";
import { usePartStore } from "../master_data/partStore";
import { partLabel } from "../sales/salesLines";
import type { CreateRma, Rma, RmaDetail } from "../sales/commands";
import { toast } from "../stores/toastStore";
import { useRmaStore } from "./rmaStore";
import { ReturnCreditAction } from "../corrections/ReturnCreditAction";
import { freshRmaLine, resolveOrderId, rmaLineInput, rmaLineWithPart, shortDate, statusWord, type RmaLineForm } from "./receivablesView";

/** A modal card with its title and a "×" close; a click outside or Escape closes it too. */
function ModalCard({ title, onClose, children, wide = false }: { title: ReactNode; onClose(): void; children: ReactNode; wide?: boolean }) {
  return (
    <Backdrop onDismiss={onClose}>
      <div className={wide ? "card hv-dialog rcv-card rcv-card--wide" : "card hv-dialog rcv-card"} role="dialog" aria-modal="true" aria-label={typeof title === "string" ? title : undefined}>
        <div className="rcv-card__head">
          <h2 className="hv-dialog__title">{title}</h2>
          <button type="button" className="btn rcv-card__x" aria-label="Close dialog" onClick={onClose}>
            ×
          </button>
        </div>
        {children}
      </div>
    </Backdrop>
  );
}

export function RmaStatusBadge({ status }: { status: string }) {
  return <span className={`rcv-badge rcv-badge--${status}`}>{statusWord(status)}</span>;
}

/** A customer as the new return's choice shows it. */
export interface CustomerChoice {
  id: string;
  name: string;
}

export interface NewRmaDialogProps {
  customers: readonly CustomerChoice[];
  onCreated(rma: Rma): void;
  onClose(): void;
}

export function NewRmaDialog({ customers, onCreated, onClose }: NewRmaDialogProps) {
  const [customerId, setCustomerId] = useState("");
  const [order, setOrder] = useState("");
  const [notes, setNotes] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ids = { customer: useId(), order: useId(), notes: useId() };

  const create = async () => {
    if (customerId === "" || busy) return;
    setBusy(true);
    setError(null);
    let made: Rma;
    try {
      const input: CreateRma = { customer_id: customerId };
      if (order.trim() !== "") input.original_so_id = await resolveOrderId(order);
      if (notes.trim() !== "") input.notes = notes.trim();
      made = await useRmaStore.getState().createRma(input);
    } catch (e) {
      setError(errorText(e));
      setBusy(false);
      return;
    }
    onCreated(made);
  };

  return (
    <ModalCard title="New Return Authorization" onClose={onClose}>
      <form
        className="hv-dialog__fields"
        onSubmit={(e) => {
          e.preventDefault();
          void create();
        }}
      >
        <div className="hv-field">
          <label htmlFor={ids.customer} className="hv-field__label">
            Customer <span className="hv-field__required">*</span>
          </label>
          <select id={ids.customer} className="hv-field__input" value={customerId} onChange={(e) => setCustomerId(e.target.value)}>
            <option value="">— Select customer —</option>
            {customers.map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
        </div>
        <div className="hv-field">
          <label htmlFor={ids.order} className="hv-field__label">
            Original Sales Order ID (optional)
          </label>
          <input id={ids.order} className="hv-field__input" placeholder="SO-1001 or leave blank" value={order} onChange={(e) => setOrder(e.target.value)} />
        </div>
        <div className="hv-field">
          <label htmlFor={ids.notes} className="hv-field__label">
            Notes
          </label>
          <textarea id={ids.notes} className="hv-field__input" rows={3} placeholder="Reason for return..." value={notes} onChange={(e) => setNotes(e.target.value)} />
        </div>
        {error && (
          <div className="hv-dialog__error" role="alert">
            {error}
          </div>
        )}
        <div className="hv-dialog__actions">
          <button type="button" className="btn" onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className="btn btn-primary" disabled={customerId === "" || busy}>
            {busy ? "Creating..." : "Create RMA"}
          </button>
        </div>
      </form>
    </ModalCard>
  );
}

export type RmaAction = "authorize" | "receive" | "close";

export interface RmaDetailDialogProps {
  detail: RmaDetail;
  /** The last failed action's text, shown in the card while it is open. */
  actionError: string | null;
  onAction(action: RmaAction): void;
  /** Loads the detail and the list again after a line change or a credit. */
  onChanged(): Promise<void>;
  onClose(): void;
}

export function RmaDetailDialog({ detail, actionError, onAction, onChanged, onClose }: RmaDetailDialogProps) {
  const mayEdit = useCanEdit();
  const [adding, setAdding] = useState(false);
  const [line, setLine] = useState<RmaLineForm>(freshRmaLine);
  const [lineBusy, setLineBusy] = useState(false);
  const [lineError, setLineError] = useState<string | null>(null);
  const [removeError, setRemoveError] = useState<string | null>(null);
  const [removing, setRemoving] = useState<RmaDetail["lines"][number] | null>(null);
  const ids = { part: useId(), qty: useId(), price: useId(), reason: useId() };
  const { id, status, lines } = detail;
  const open = status === "draft" || status === "authorized";

  const parts = usePartStore((s) => s.parts).filter((p) => p.is_active !== false);
  useEffect(() => {
    if (adding) void usePartStore.getState().fetchParts();
  }, [adding]);
  const [lineTried, setLineTried] = useState(false);
  // A return brings goods back into stock, so each line names its part.
  const partMissing = lineTried && line.part_id === "" ? requiredText("Part") : null;

  const addLine = async () => {
    if (lineBusy) return;
    setLineTried(true);
    if (line.part_id === "") {
      document.getElementById(ids.part)?.focus();
      return;
    }
    setLineBusy(true);
    setLineError(null);
    try {
      await useRmaStore.getState().addLine(rmaLineInput(id, line));
    } catch (e) {
      setLineError(errorText(e));
      setLineBusy(false);
      return;
    }
    setLineBusy(false);
    setLine(freshRmaLine());
    setLineTried(false);
    setAdding(false);
    toast.success(`Line added to ${detail.rma_number}`);
    await onChanged();
  };

  const removeLine = async (lineId: string) => {
    setRemoveError(null);
    try {
      await useRmaStore.getState().removeLine(lineId);
    } catch (e) {
      setRemoveError(`Error removing line: ${errorText(e)}`);
      return;
    }
    await onChanged();
  };

  return (
    <ModalCard title={detail.rma_number} onClose={onClose} wide>
      <div className="rcv-detail" data-testid="rma-detail">
        <div className="rcv-detail__sub">
          {detail.customer_name} · <RmaStatusBadge status={status} />
        </div>
        {detail.notes && <div className="rcv-detail__notes">{detail.notes}</div>}
        {(actionError || removeError) && (
          <div className="hv-dialog__error" role="alert" data-testid="rma-error">
            {actionError ?? removeError}
          </div>
        )}
        {mayEdit && (
          <div className="rcv-detail__actions">
            {status === "draft" && (
              <button type="button" className="btn btn-primary" onClick={() => onAction("authorize")}>
                Authorize
              </button>
            )}
            {status === "authorized" && (
              <button type="button" className="btn btn-primary" onClick={() => onAction("receive")}>
                Receive (Return to Stock)
              </button>
            )}
            {(status === "authorized" || status === "received") && (
              <button type="button" className="btn" onClick={() => onAction("close")}>
                Close RMA
              </button>
            )}
          </div>
        )}
        <ReturnCreditAction rma={detail} onChanged={onChanged} />

        <div className="rec-section-head rcv-detail__lines-head">
          <h3 className="card-header">Return Lines</h3>
          {mayEdit && open && !adding && (
            <button type="button" className="btn" onClick={() => setAdding(true)}>
              + Add Line
            </button>
          )}
        </div>
        {adding && (
          <form
            className="rcv-entry"
            data-testid="rma-line-entry"
            onSubmit={(e) => {
              e.preventDefault();
              void addLine();
            }}
          >
            {lineError && (
              <div className="hv-dialog__error rcv-entry__error" role="alert">
                {lineError}
              </div>
            )}
            <label htmlFor={ids.part} className="hv-field__label">
              <span>
                Part <span className="hv-field__required">*</span>
              </span>
              <select
                id={ids.part}
                className={partMissing ? "hv-field__input hv-field__input--error" : "hv-field__input"}
                value={line.part_id}
                aria-invalid={partMissing ? true : undefined}
                aria-describedby={partMissing ? `${ids.part}-error` : undefined}
                onChange={(e) => setLine(rmaLineWithPart(line, parts.find((p) => p.id === e.target.value)))}
              >
                <option value="">Select part...</option>
                {parts.map((p) => (
                  <option key={p.id} value={p.id}>
                    {partLabel(p)}
                  </option>
                ))}
              </select>
              {partMissing && (
                <span id={`${ids.part}-error`} className="hv-field__error">
                  {partMissing}
                </span>
              )}
            </label>
            <label htmlFor={ids.qty} className="hv-field__label">
              Qty
              <input id={ids.qty} className="hv-field__input rec-num" type="number" min={0} step={0.01} value={line.quantity} onChange={(e) => setLine({ ...line, quantity: e.target.value })} />
            </label>
            <label htmlFor={ids.price} className="hv-field__label">
              Unit Price
              <input id={ids.price} className="hv-field__input rec-num" type="number" min={0} step={0.01} value={line.unit_price} onChange={(e) => setLine({ ...line, unit_price: e.target.value })} />
            </label>
            <label htmlFor={ids.reason} className="hv-field__label">
              Reason
              <input id={ids.reason} className="hv-field__input" placeholder="Defective, wrong item..." value={line.reason} onChange={(e) => setLine({ ...line, reason: e.target.value })} />
            </label>
            <div className="rcv-entry__buttons">
              <button type="submit" className="btn btn-primary" disabled={lineBusy}>
                {lineBusy ? "Adding..." : "Add Line"}
              </button>
              <button
                type="button"
                className="btn"
                onClick={() => {
                  setAdding(false);
                  setLineTried(false);
                  setLineError(null);
                }}
              >
                Cancel
              </button>
            </div>
          </form>
        )}
        <div className="rec-table-wrap">
          <table className="rec-table sales-plain-table">
            <thead>
              <tr>
                <th>Part #</th>
                <th>Description</th>
                <th className="rec-num">Qty</th>
                <th className="rec-num">Unit Price</th>
                <th>Reason</th>
                {open && <th className="rec-actions" aria-label="Remove" />}
              </tr>
            </thead>
            <tbody>
              {lines.length === 0 && (
                <tr>
                  <td className="rec-empty" colSpan={open ? 6 : 5}>
                    No lines yet
                  </td>
                </tr>
              )}
              {lines.map((l) => (
                <tr key={l.id} data-testid="rma-line">
                  <td className="mono rec-code">{l.part_number || "—"}</td>
                  <td>{l.part_description || "—"}</td>
                  <td className="rec-num">{num(l.quantity)}</td>
                  <td className="rec-num">{formatMoney(l.unit_price)}</td>
                  <td>{l.reason || "—"}</td>
                  {open && (
                    <td className="rec-actions">
                      <button type="button" className="btn rcv-lines__remove rcv-danger" aria-label={`Remove line ${l.part_number ?? l.reason ?? ""}`.trim()} onClick={() => setRemoving(l)}>
                        ×
                      </button>
                    </td>
                  )}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <div className="rcv-detail__created">Created: {shortDate(detail.created_at)}</div>
        {removing && (
          <ConfirmDialog
            title="Remove Line"
            subject={[removing.part_number, removing.part_description].filter(Boolean).join(" — ") || removing.reason || detail.rma_number}
            message={`Remove this line from ${detail.rma_number}?`}
            confirmLabel="Remove"
            destructive
            onConfirm={() => {
              const lineId = removing.id;
              setRemoving(null);
              void removeLine(lineId);
            }}
            onCancel={() => setRemoving(null)}
          />
        )}
      </div>
    </ModalCard>
  );
}
