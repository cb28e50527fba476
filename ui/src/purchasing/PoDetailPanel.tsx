// The open purchase order: its vendor and dates, the buttons its status allows, its figures and its lines
// in purchase units, with what has been received in stock units.
import { StatTile, StatusBadge, Tiles } from "../records/DetailBlocks";
import { ActionIcon } from "../kit/icons";
import { DASH, moneyOrDash } from "../lib/format";
import type { NativePoDetail } from "./commands";
import { PO_STATUS_TONES, poActions, withUnit } from "./poView";

export interface PoDetailPanelProps {
  order: NativePoDetail;
  canEdit: boolean;
  /** The document can be drawn (the company heading is loaded). */
  canPrint: boolean;
  printing: boolean;
  onSend(): void;
  onReceive(): void;
  onCancel(): void;
  onPdf(): void;
  onClose(): void;
}

const textOr = (value: string | null) => value || DASH;

export function PoDetailPanel({ order, canEdit, canPrint, printing, onSend, onReceive, onCancel, onPdf, onClose }: PoDetailPanelProps) {
  const lines = order.lines;
  const allowed = poActions(order.status);
  return (
    <section className="card po-detail" data-testid="po-detail" aria-label={`Purchase order ${order.po_number}`}>
      <div className="po-detail__head">
        <div>
          <h3 className="rec-card-title mono">{order.po_number}</h3>
          <div>Vendor: {order.vendor_name}</div>
          {order.expected_date && <div>Expected: {order.expected_date}</div>}
          {order.notes && <p className="rec-muted po-detail__notes">{order.notes}</p>}
        </div>
        <div className="po-detail__actions">
          <StatusBadge status={order.status} colours={PO_STATUS_TONES} />
          {canEdit && allowed.send && (
            <button type="button" className="btn btn-primary" onClick={onSend}>
              Mark Sent
            </button>
          )}
          {canEdit && allowed.receive && (
            <button type="button" className="btn" onClick={onReceive}>
              Receive...
            </button>
          )}
          {canEdit && allowed.cancel && (
            <button type="button" className="btn btn-danger" onClick={onCancel}>
              Cancel PO
            </button>
          )}
          {canPrint && (
            <button type="button" className="btn" disabled={printing} onClick={onPdf}>
              {printing ? "..." : "PDF"}
            </button>
          )}
          <button type="button" className="btn" aria-label="Close panel" title="Close panel" onClick={onClose}>
            <ActionIcon name="close" size={12} />
          </button>
        </div>
      </div>
      <Tiles>
        <StatTile label="Subtotal" value={moneyOrDash(order.subtotal)} />
        <StatTile label="Total" value={moneyOrDash(order.total)} />
      </Tiles>
      <div className="card-header">Lines ({lines.length})</div>
      <div className="rec-table-wrap">
        <table className="rec-table po-lines-table">
          <thead>
            <tr>
              <th>Part #</th>
              <th>Description</th>
              <th className="rec-num">Qty Ordered</th>
              <th className="rec-num">Qty Received</th>
              <th className="rec-num">Unit Cost</th>
              <th className="rec-num">Line Total</th>
            </tr>
          </thead>
          <tbody>
            {lines.length === 0 && (
              <tr>
                <td className="rec-empty" colSpan={6}>
                  No lines
                </td>
              </tr>
            )}
            {lines.map((l) => {
              const full = l.qty_received >= l.qty_ordered;
              // A free-text line (freight, a service) has no part, so no units to convert or price by.
              const stocked = l.part_id !== null && l.part_id !== "";
              // What came in, in stock units, only says something once some has come and the units differ.
              const converted = stocked && l.qty_received > 0 && (l.purchase_uom !== l.stock_uom || l.stock_per_purchase !== 1);
              return (
                <tr key={l.id} data-testid="po-line-row">
                  <td className="mono rec-code">{textOr(l.part_number)}</td>
                  <td>{textOr(l.description)}</td>
                  <td className="rec-num">{withUnit(l.qty_ordered, l.purchase_uom)}</td>
                  <td className="rec-num">
                    <span className={full ? "rec-green" : undefined}>{withUnit(l.qty_received, l.purchase_uom)}</span>
                    {converted && <div className="po-stock-units">{`${withUnit(l.qty_received * l.stock_per_purchase, l.stock_uom)} in stock units`}</div>}
                  </td>
                  <td className="rec-num">{stocked && l.purchase_uom ? `${moneyOrDash(l.unit_cost)} / ${l.purchase_uom}` : moneyOrDash(l.unit_cost)}</td>
                  <td className="rec-num">{moneyOrDash(l.line_total)}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </section>
  );
}
