// The selected part: its figures, the value of its stock, the orders, purchase orders and invoices that
// use it, its lots, which are read only on request, and its attachments and notes.
import { useEffect, useState, type ReactNode } from "react";
import { invoke } from "../../lib/bridge";
import { EntityQrButton } from "../../chains/EntityQrButton";
import { AttachmentsPanel } from "../../records/AttachmentsPanel";
import { StatTile, StatusBadge, type Tone } from "../../records/DetailBlocks";
import { DASH, moneyOrDash, orDash, partName } from "../../lib/format";
import { NotesPanel } from "../../records/NotesPanel";
import type { ViewId } from "../../lib/views";
import { useErpStore } from "../../stores/erpStore";
import type { PartListItem, PartWhereUsed } from "../commands";
import type { Lot } from "../../purchasing/commands";

const LOT_COLOURS: Record<string, Tone> = { available: "green", quarantine: "red" };

const filled = (v: unknown): v is string => typeof v === "string" && v !== "";

/** The QOH tile: red when nothing is on hand, orange at or below the reorder point, green above it. */
export function qohTone(qoh: number, reorderPoint: number): Tone {
  if (qoh <= 0) return "red";
  return qoh <= reorderPoint ? "orange" : "green";
}

interface UsedTableProps<R> {
  title: string;
  testId: string;
  headers: readonly string[];
  rows: readonly R[];
  cells(row: R): ReactNode[];
  open(row: R): void;
}

function UsedTable<R>({ title, testId, headers, rows, cells, open }: UsedTableProps<R>) {
  if (rows.length === 0) return null;
  return (
    <div className="card" data-testid={testId}>
      <div className="card-header">
        {title} ({rows.length})
      </div>
      <table className="rec-table">
        <thead>
          <tr>
            {headers.map((h) => (
              <th key={h}>{h}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((r, i) => (
            <tr key={i} onClick={() => open(r)}>
              {cells(r).map((c, j) => (
                <td key={j}>{c}</td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function WhereUsed({ used }: { used: PartWhereUsed }) {
  const go = (view: ViewId, id: string) => useErpStore.getState().navigateToEntity(view, id);
  const { sales_orders: sales, purchase_orders: pos, invoices } = used;
  if (sales.length + pos.length + invoices.length === 0)
    return <div className="card rec-muted">Not used in any orders, POs, or invoices.</div>;
  return (
    <>
      <UsedTable
        title="Sales Orders"
        testId="used-sales-orders"
        headers={["Order#", "Customer", "Qty", "Price", "Total"]}
        rows={sales}
        cells={(s) => [<span className="mono">{s.order_number}</span>, orDash(s.customer_name), String(s.qty), moneyOrDash(s.unit_price), moneyOrDash(s.line_total)]}
        open={(s) => go("sales_orders", s.order_id)}
      />
      <UsedTable
        title="Purchase Orders"
        testId="used-purchase-orders"
        headers={["PO#", "Vendor", "Ordered", "Received", "Cost"]}
        rows={pos}
        cells={(p) => {
          const uom = filled(p.purchase_uom) ? ` ${p.purchase_uom}` : "";
          const done = p.qty_received >= p.qty_ordered;
          return [
            <span className="mono">{p.po_number}</span>,
            orDash(p.vendor_name),
            `${p.qty_ordered}${uom}`,
            <span className={done ? "rec-green" : "rec-orange-strong"}>{`${p.qty_received}${uom}`}</span>,
            `${moneyOrDash(p.unit_cost)} / ${p.purchase_uom}`,
          ];
        }}
        open={(p) => go("purchasing", p.po_id)}
      />
      <UsedTable
        title="Invoices"
        testId="used-invoices"
        headers={["Invoice#", "Customer", "Qty", "Total"]}
        rows={invoices}
        cells={(v) => [<span className="mono">{v.invoice_number}</span>, orDash(v.customer_name), String(v.qty), moneyOrDash(v.line_total)]}
        open={(v) => go("invoices", v.invoice_id)}
      />
    </>
  );
}

function Lots({ partId }: { partId: string }) {
  const [lots, setLots] = useState<Lot[] | null>(null);
  useEffect(() => setLots(null), [partId]);
  const load = async () => {
    try {
      setLots(await invoke("list_lots_for_part", { partId }));
    } catch {
      setLots([]);
    }
  };
  return (
    <div className="card" data-testid="part-lots">
      <div className="card-header rec-section-head">
        <span>Lot / Serial Tracking</span>
        <button type="button" className="btn" onClick={() => void load()}>
          {lots === null ? "Load Lots" : "Refresh"}
        </button>
      </div>
      {lots !== null &&
        (lots.length === 0 ? (
          <p className="rec-muted">No lot records for this part.</p>
        ) : (
          <table className="rec-table">
            <thead>
              <tr>
                <th>Lot #</th>
                <th>Serial #</th>
                <th className="rec-num">Qty</th>
                <th>Status</th>
                <th>Received</th>
                <th>Expiry</th>
              </tr>
            </thead>
            <tbody>
              {lots.map((l) => (
                <tr key={l.id} data-testid="lot-row">
                  <td className="mono">{orDash(l.lot_number)}</td>
                  <td className="mono">{orDash(l.serial_number)}</td>
                  <td className="rec-num">{orDash(l.qty)}</td>
                  <td>{l.status !== "" ? <StatusBadge status={l.status} colours={LOT_COLOURS} /> : DASH}</td>
                  <td>{orDash(l.received_date)}</td>
                  <td>{orDash(l.expiry_date)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        ))}
    </div>
  );
}

export function PartDetail({ part }: { part: PartListItem }) {
  const id = part.id;
  const [used, setUsed] = useState<PartWhereUsed | null>(null);
  useEffect(() => {
    let current = true;
    setUsed(null);
    invoke("get_part_where_used", { partId: id }).then(
      (answer) => current && setUsed(answer),
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [id]);

  const qoh = part.qoh;
  const reorder = part.reorder_point;
  return (
    <>
      <div className="card" data-testid="part-detail">
        <h3 className="rec-card-title mono">
          {part.part_number}
          <EntityQrButton view="parts" id={id} label={partName(part)} />
        </h3>
        <p className={filled(part.description) ? undefined : "rec-muted"}>{filled(part.description) ? part.description : "No description"}</p>
        <div className="parts-tiles">
          <StatTile label="QOH" value={String(qoh)} tone={qohTone(qoh, reorder)} />
          <StatTile label="Avg Cost" value={moneyOrDash(part.avg_cost)} />
          <StatTile label="List Price" value={moneyOrDash(part.list_price)} />
          <StatTile label="Reorder Pt" value={String(reorder)} tone={qoh <= reorder && reorder > 0 ? "orange" : "plain"} />
          <StatTile label="Category" value={filled(part.category) ? part.category : "---"} />
          <StatTile label="UOM" value={filled(part.uom) ? part.uom : "---"} />
        </div>
        {filled(part.barcode) && (
          <p>
            Barcode: <span className="mono">{part.barcode}</span>
          </p>
        )}
        {filled(part.preferred_vendor_name) && <p>Preferred Vendor: {part.preferred_vendor_name}</p>}
      </div>
      <div className="rec-tiles parts-values">
        <StatTile label="Inventory Value" value={moneyOrDash(qoh * part.avg_cost)} />
        <StatTile label="Potential Revenue" value={moneyOrDash(qoh * part.list_price)} tone="green" />
      </div>
      {used && <WhereUsed used={used} />}
      <Lots partId={id} />
      <AttachmentsPanel entityType="part" entityId={id} />
      <NotesPanel entityType="part" entityId={id} />
    </>
  );
}
