// The selected sales order: its status buttons, invoicing, shipping line by line or as one shipment, the
// printed order and packing slip, its lines, notes, shipments, attachments and notes panel.
import { Fragment, useCallback, useEffect, useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import { dateText, formatMoney } from "../lib/format";
import { useCanEdit } from "../access/permissions";
import { EntityQrButton } from "../chains/EntityQrButton";
import { AttachmentsPanel } from "../records/AttachmentsPanel";
import { StatusBadge } from "../records/DetailBlocks";
import { ConfirmDialog } from "../kit/dialogs";
import { NotesPanel } from "../records/NotesPanel";
import { useErpStore } from "../stores/erpStore";
import type { CreateShipment, DocumentLine, ShipmentSummary } from "./commands";
import { useSalesOrderStore } from "./salesOrderStore";
import { toast } from "../stores/toastStore";
import { BackupPromptDialog, useBackupPrompt } from "../system/backup/backupPrompt";
import { documentFileName, packingSlipDocument, salesOrderDocument } from "./salesDocuments";
import { utcToday } from "../lib/clock";
import { overShipped, remainingQty } from "./salesLines";
import { NextStepTip, ORDER_STATUS_TONES, PartLink, StatusLine, TotalsRows, usePrinting, useStatusLine, type Tip } from "./SalesBits";
import { ShipmentDialog } from "./ShipmentDialog";

const amount = (v: unknown) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
const orDash = (v: string | null) => v || "—";

/** The Ship quantity field is as wide as its placeholder ("Max 2400") needs beside the field's padding and its
 *  step arrows, so the most that may be shipped reads whole. */
const shipFieldWidth = (placeholder: string) => ({ width: `calc(${placeholder.length + 1}ch + 44px)` });

/** The shipped quantity, "—" for none; a line shipped in full also says "Done". */
function shippedCell(line: DocumentLine) {
  const shipped = amount(line.qty_shipped);
  if (shipped === 0) return "—";
  if (remainingQty(line) > 0) return <span className="sales-partly">{shipped}</span>;
  return (
    <>
      <span className="sales-done">{shipped}</span> <span className="sales-done sales-done-tag">Done</span>
    </>
  );
}

export function SalesOrderDetail() {
  const order = useSalesOrderStore((s) => s.selectedOrder);
  const mayEdit = useCanEdit();
  const [status, setStatus] = useStatusLine();
  const [tip, setTip] = useState<Tip | null>(null);
  const dismissTip = useCallback(() => setTip(null), []);
  const [shipments, setShipments] = useState<ShipmentSummary[]>([]);
  const [shipQty, setShipQty] = useState<Record<string, string>>({});
  const [shippingOpen, setShippingOpen] = useState(false);
  const [closing, setClosing] = useState(false);
  const prompt = useBackupPrompt();
  const { busy, print } = usePrinting();
  const orderId = order?.id;

  // The shipments follow the order and each new status message (a shipment made, an action refused).
  useEffect(() => {
    if (!orderId) return;
    let current = true;
    invoke("list_shipments", { salesOrderId: orderId }).then(
      (rows) => current && setShipments(rows),
      (e) => current && toast.error(`Failed to load shipments: ${errorText(e)}`),
    );
    return () => {
      current = false;
    };
  }, [order, orderId, status]);

  // Another order's tip and typed quantities do not carry over.
  useEffect(() => {
    setTip(null);
    setShipQty({});
  }, [orderId]);

  if (!order) return null;
  const { id, status: state, lines } = order;
  const shippingOpenStatus = state === "open" || state === "shipped";
  const anyLeft = lines.some((l) => remainingQty(l) > 0);
  const invoiced = Boolean(order.invoice_id);
  const store = useSalesOrderStore.getState();
  const openInvoice = (invoiceId: string) => useErpStore.getState().navigateToEntity("invoices", invoiceId);

  const setOrderStatus = async (next: string) => {
    try {
      await store.updateStatus(id, next);
    } catch (e) {
      setStatus(`Error: ${errorText(e)}`);
    }
  };

  const generateInvoice = prompt.guard("generate_invoice", async () => {
    try {
      const invoiceId = await store.generateInvoice(id);
      setTip({
        message: "Invoice generated. Want to view it or record a payment?",
        actionLabel: "Go to Invoices",
        onAction: () => (invoiceId ? openInvoice(invoiceId) : useErpStore.getState().setView("invoices")),
      });
    } catch (e) {
      setStatus(`Error: ${errorText(e)}`);
    }
  });

  const shipOne = (line: DocumentLine) => {
    const lineId = line.id;
    const qty = Number.parseFloat(shipQty[lineId] ?? "");
    if (!Number.isFinite(qty) || qty <= 0) {
      toast.error("Enter a quantity to ship");
      return;
    }
    const refusal = overShipped(orDash(line.part_number ?? line.description), qty, remainingQty(line));
    if (refusal) {
      setStatus(`Error: ${refusal}`);
      return;
    }
    void prompt.guard("ship_so_line", async () => {
      try {
        await store.shipLine(lineId, qty);
        setShipQty((typed) => ({ ...typed, [lineId]: "" }));
        // An order invoiced already is not offered a second invoice; its invoice holds every line.
        const shipped = useSalesOrderStore.getState().selectedOrder;
        if (shipped?.id === id && shipped.invoice_id) setStatus(`Shipment recorded; the order is invoiced as ${shipped.invoice_number ?? "before"}`);
        else {
          // A refusal from before does not stand beside the shipment that worked.
          setStatus("");
          setTip({ message: "Shipment recorded. Ready to invoice this order?", actionLabel: "Generate Invoice", onAction: () => void generateInvoice() });
        }
      } catch (e) {
        setStatus(`Error: ${errorText(e)}`);
      }
    })();
  };

  // A refusal stays in the dialog (and on the status line); Cancel at the backup question keeps it open.
  const createShipment = async (input: CreateShipment) => {
    const run = prompt.guard("create_shipment", async () => {
      const answer = await invoke("create_shipment", { input });
      setStatus(`Shipment ${answer.shipment_number} created`);
      setShippingOpen(false);
      await useSalesOrderStore.getState().selectOrder(id);
    });
    try {
      await run();
    } catch (e) {
      setStatus(`Error: ${errorText(e)}`);
      throw e;
    }
  };

  const printing = busy !== null;
  return (
    <>
      <div className="card sales-head" data-testid="sales-order-detail">
        <div className="sales-head__title">
          <span className="sales-head__number mono">{order.order_number}</span>
          <StatusBadge status={state} colours={ORDER_STATUS_TONES} />
          <EntityQrButton view="sales_orders" id={id} label={order.order_number} />
        </div>
        <div className="sales-head__sub">
          {order.customer_name} · {dateText(order.created_at)}
        </div>
        <div className="sales-actions">
          {mayEdit && state === "draft" && (
            <button type="button" className="btn btn-primary" data-cl-action="so-open" onClick={() => void setOrderStatus("open")}>
              Open
            </button>
          )}
          {mayEdit && state === "open" && (
            <button type="button" className="btn" data-cl-action="so-mark-shipped" onClick={() => void setOrderStatus("shipped")}>
              Mark Shipped
            </button>
          )}
          {mayEdit && shippingOpenStatus && (
            <button type="button" className="btn" data-cl-action="so-close" onClick={() => setClosing(true)}>
              Close Order
            </button>
          )}
          {mayEdit && state !== "closed" && !invoiced && (
            <button type="button" className="btn" data-cl-action="so-generate-invoice" onClick={() => void generateInvoice()}>
              Generate Invoice
            </button>
          )}
          {order.invoice_id && (
            <button type="button" className="btn" title="Open this order's invoice" onClick={() => openInvoice(order.invoice_id!)}>
              Open {order.invoice_number ?? "Invoice"}
            </button>
          )}
          {mayEdit && shippingOpenStatus && anyLeft && (
            <button type="button" className="btn" data-cl-action="so-ship-order" onClick={() => setShippingOpen(true)}>
              Ship Order
            </button>
          )}
          <button
            type="button"
            className="btn"
            disabled={printing}
            onClick={() => void print("order", (c) => salesOrderDocument(c, order), documentFileName(order.order_number, "sales-order"), "sales_order_pdf")}
          >
            {busy === "order" ? "..." : "PDF"}
          </button>
          <button
            type="button"
            className="btn"
            disabled={printing}
            onClick={() =>
              void print("slip", (c) => packingSlipDocument(c, order, utcToday()), documentFileName(order.order_number, "sales-order", "-packing-slip"), "packing_slip_pdf")
            }
          >
            {busy === "slip" ? "..." : "Packing Slip"}
          </button>
        </div>
        <StatusLine message={status} />
      </div>
      <NextStepTip tip={tip} onDismiss={dismissTip} />

      <div className="card">
        <div className="card-header">Lines</div>
        <div className="rec-table-wrap">
          <table className="rec-table rec-table--stacks sales-lines-table">
            <thead>
              <tr>
                <th>Part#</th>
                <th>Description</th>
                <th className="rec-num">Qty Ord</th>
                <th className="rec-num">Shipped</th>
                <th className="rec-num">Unit Price</th>
                <th className="rec-num">Total</th>
              </tr>
            </thead>
            <tbody>
              {lines.map((line) => {
                const lineId = line.id;
                const left = remainingQty(line);
                const shippable = shippingOpenStatus && left > 0 && mayEdit;
                const what = orDash(line.part_number ?? line.description);
                // The Ship controls take a row of their own under the line, so they never ride over its figures.
                return (
                  <Fragment key={lineId}>
                    <tr data-testid="so-line" className={shippable ? "sales-line--shippable" : undefined}>
                      <td>
                        <PartLink partNumber={line.part_number} partId={line.part_id} />
                      </td>
                      <td>{orDash(line.description)}</td>
                      <td className="rec-num" data-label="Qty Ord">
                        {amount(line.qty)}
                      </td>
                      <td className="rec-num" data-label="Shipped">
                        {shippedCell(line)}
                      </td>
                      <td className="rec-num" data-label="Unit Price">
                        {formatMoney(line.unit_price)}
                      </td>
                      <td className="rec-num" data-label="Total">
                        {formatMoney(line.line_total)}
                      </td>
                    </tr>
                    {shippable && (
                      <tr className="sales-ship-row" data-testid="so-line-ship">
                        <td colSpan={6}>
                          <span className="sales-ship">
                            <span className="sales-ship__what">
                              {what}: {left} to ship
                            </span>
                            <input
                              type="number"
                              className="hv-field__input rec-num"
                              aria-label={`Quantity to ship of ${what}`}
                              min={0}
                              max={left}
                              step="any"
                              placeholder={`Max ${left}`}
                              style={shipFieldWidth(`Max ${left}`)}
                              value={shipQty[lineId] ?? ""}
                              onChange={(e) => setShipQty({ ...shipQty, [lineId]: e.target.value })}
                              onKeyDown={(e) => {
                                if (e.key === "Enter") shipOne(line);
                              }}
                            />
                            <button type="button" className="btn" onClick={() => shipOne(line)}>
                              Ship
                            </button>
                          </span>
                        </td>
                      </tr>
                    )}
                  </Fragment>
                );
              })}
              <TotalsRows figures={order} span={5} />
            </tbody>
          </table>
        </div>
      </div>

      {order.notes && (
        <div className="card">
          <div className="card-header">Notes</div>
          <p className="sales-notes">{order.notes}</p>
        </div>
      )}

      {shipments.length > 0 && (
        <div className="card" data-testid="shipments-card">
          <div className="card-header">Shipments ({shipments.length})</div>
          <div className="rec-table-wrap">
            <table className="rec-table sales-plain-table">
              <thead>
                <tr>
                  <th>Shipment#</th>
                  <th>Carrier</th>
                  <th>Tracking</th>
                  <th>Ship Date</th>
                  <th className="rec-num">Lines</th>
                </tr>
              </thead>
              <tbody>
                {shipments.map((s) => (
                  <tr key={s.id}>
                    <td className="mono">{s.shipment_number}</td>
                    <td>{s.carrier || "-"}</td>
                    <td className="mono">{s.tracking_number || "-"}</td>
                    <td className="rec-code">{dateText(s.ship_date)}</td>
                    <td className="rec-num">{amount(s.line_count)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </div>
      )}

      <AttachmentsPanel entityType="sales_order" entityId={id} />
      <NotesPanel entityType="sales_order" entityId={id} />

      {closing && (
        <ConfirmDialog
          title="Close Order"
          subject={`${order.order_number} — ${order.customer_name}`}
          message="A closed order can no longer be shipped or invoiced, and it cannot be reopened."
          confirmLabel="Close Order"
          destructive
          onConfirm={async () => {
            setClosing(false);
            await setOrderStatus("closed");
          }}
          onCancel={() => setClosing(false)}
        />
      )}
      {shippingOpen && <ShipmentDialog order={order} onShip={createShipment} onClose={() => setShippingOpen(false)} />}
      <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
    </>
  );
}
