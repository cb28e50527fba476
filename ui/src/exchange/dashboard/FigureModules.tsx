// The dashboard modules of figures and lists: KPI cards, quick actions, recent sales orders, the AR aging
// cards and the low-stock alerts.
import { useEffect, useState } from "react";
import { errorText, invoke } from "../../lib/bridge";
import { DASH, formatMoney, formatWholeDollars, num } from "../../lib/format";
import { useCanEdit } from "../../access/permissions";
import type { SalesOrderSummary } from "../../sales/commands";
import type { ViewId } from "../../lib/views";
import { useErpStore } from "../../stores/erpStore";
import { usePurchaseOrderStore } from "../../purchasing/purchaseOrderStore";
import type { DashboardKpis } from "../../ledger/commands";
import { useReportStore } from "../reportStore";
import { agingTone } from "./chartFormat";
import { useDashboardRefresh } from "./dashboardLayout";
import { useFetchWhenShown } from "./moduleSettings";

export type Tone = "blue" | "purple" | "green" | "orange" | "red" | "muted" | "plain";

export interface KpiCardFigure {
  label: string;
  value: string;
  tone: Tone;
}

const withValue = (count: number, value: number) => `${count} (${formatWholeDollars(value)})`;

/** The ten cards of the KPI module, in order. */
export function kpiCardFigures(k: DashboardKpis): KpiCardFigure[] {
  return [
    { label: "Customers", value: String(k.total_customers), tone: "blue" },
    { label: "Vendors", value: String(k.total_vendors), tone: "purple" },
    { label: "Parts", value: String(k.total_parts), tone: "blue" },
    { label: "Inventory Value", value: formatWholeDollars(k.inventory_value), tone: "green" },
    { label: "Open Sales Orders", value: withValue(k.open_so_count, k.open_so_value), tone: "blue" },
    { label: "Open Quotes", value: withValue(k.open_quote_count, k.open_quote_value), tone: "purple" },
    {
      label: "Overdue Invoices",
      value: withValue(k.overdue_invoice_count, k.overdue_invoice_value),
      tone: k.overdue_invoice_count > 0 ? "red" : "green",
    },
    { label: "Low Stock Alerts", value: String(k.low_stock_alert_count), tone: k.low_stock_alert_count > 0 ? "red" : "green" },
    { label: "Open POs", value: withValue(k.open_po_count, k.open_po_value), tone: "purple" },
    { label: "Active Work Orders", value: String(k.active_wo_count), tone: k.active_wo_count > 0 ? "orange" : "muted" },
  ];
}

export function KpiCardsModule() {
  const kpis = useReportStore((s) => s.kpis);
  if (!kpis) return <p className="dash-empty">Loading KPIs...</p>;
  return (
    <div className="dash-kpis" data-testid="dash-kpi-cards">
      {kpiCardFigures(kpis).map((card) => (
        <div key={card.label} className="dash-kpi" data-testid="dash-kpi">
          <div className="dash-kpi__label">{card.label}</div>
          <div className={`dash-kpi__value dash-tone--${card.tone}`}>{card.value}</div>
        </div>
      ))}
    </div>
  );
}

const QUICK_ACTIONS: { label: string; view: ViewId }[] = [
  { label: "+ Sales Order", view: "sales_orders" },
  { label: "+ Quote", view: "quotes" },
  { label: "+ PO", view: "purchasing" },
  { label: "+ Work Order", view: "work_orders" },
  { label: "+ Customer", view: "customers" },
  { label: "+ Part", view: "parts" },
];

export function QuickActionsModule() {
  const setView = useErpStore((s) => s.setView);
  return (
    <div className="dash-quick">
      {QUICK_ACTIONS.map((a) => (
        <button key={a.label} type="button" className="btn" onClick={() => setView(a.view)}>
          {a.label}
        </button>
      ))}
    </div>
  );
}

// The newest orders, whatever search or status the sales-order screen was last left with.
export function RecentSalesOrdersModule() {
  const reload = useDashboardRefresh((s) => s.tick);
  const [orders, setOrders] = useState<SalesOrderSummary[]>([]);
  useEffect(() => {
    let live = true;
    invoke("list_sales_orders", {})
      .then((list) => live && setOrders(list))
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [reload]);
  if (orders.length === 0) return <p className="dash-empty">No sales orders yet.</p>;
  const badge = (status: string) => (status === "closed" ? "green" : status === "shipped" ? "blue" : "grey");
  return (
    <div className="dash-table-wrap">
      <table className="dash-table">
        <thead>
          <tr>
            <th>Order#</th>
            <th>Customer</th>
            <th>Status</th>
            <th className="dash-num">Total</th>
          </tr>
        </thead>
        <tbody>
          {orders.slice(0, 8).map((o) => (
            <tr key={o.id} data-testid="dash-recent-so">
              <td className="mono dash-code">{o.order_number}</td>
              <td>{o.customer_name}</td>
              <td>
                <span className={`badge dash-badge--${badge(o.status)}`}>{o.status}</span>
              </td>
              <td className="dash-num">{formatMoney(o.total)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

export function ArAgingCardsModule() {
  const aging = useReportStore((s) => s.aging);
  const fetchAging = useReportStore((s) => s.fetchAging);
  useFetchWhenShown(fetchAging);
  if (aging.length === 0) return <p className="dash-empty">No outstanding invoices.</p>;
  return (
    <div className="dash-aging">
      {aging.map((b) => (
        <div key={b.bucket} className="dash-aging__card" data-testid="dash-aging-card">
          <div className="dash-aging__label">{b.bucket}</div>
          <div className={`dash-aging__total dash-tone--${agingTone(b.bucket)}`}>{formatMoney(b.total)}</div>
          <div className="dash-aging__count">{b.count} inv.</div>
        </div>
      ))}
    </div>
  );
}

type ReorderOutcome = { made: number } | { error: string } | null;

export function LowStockModule() {
  const parts = useReportStore((s) => s.lowStockParts);
  const createReorderPos = usePurchaseOrderStore((s) => s.createReorderPos);
  const canEdit = useCanEdit();
  const [running, setRunning] = useState(false);
  const [outcome, setOutcome] = useState<ReorderOutcome>(null);
  if (parts.length === 0) return <p className="dash-empty">No low stock alerts</p>;

  const reorder = async () => {
    setRunning(true);
    setOutcome(null);
    try {
      setOutcome({ made: num(await createReorderPos()) });
    } catch (e) {
      setOutcome({ error: errorText(e) });
    } finally {
      setRunning(false);
    }
  };

  return (
    <div className="dash-lowstock">
      {canEdit && (
        <div className="dash-lowstock__bar">
          <button type="button" className="btn btn-primary" onClick={() => void reorder()} disabled={running}>
            {running ? "..." : "Auto-Reorder"}
          </button>
          {outcome && <ReorderLine outcome={outcome} />}
        </div>
      )}
      <div className="dash-table-wrap">
        <table className="dash-table">
          <thead>
            <tr>
              <th>Part#</th>
              <th>Description</th>
              <th className="dash-num">QOH</th>
              <th className="dash-num">Reorder Pt</th>
              <th className="dash-num">Below By</th>
            </tr>
          </thead>
          <tbody>
            {parts.map((p) => {
              const tone = p.qoh < p.reorder_point / 2 ? "red" : "orange";
              return (
                <tr key={p.id} data-testid="dash-low-stock">
                  <td className="mono dash-code">{p.part_number}</td>
                  <td>{p.description || DASH}</td>
                  <td className={`dash-num dash-tone--${tone}`}>{p.qoh}</td>
                  <td className="dash-num">{p.reorder_point}</td>
                  <td className={`dash-num dash-tone--${tone}`}>{p.units_below}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}

function ReorderLine({ outcome }: { outcome: Exclude<ReorderOutcome, null> }) {
  if ("error" in outcome)
    return (
      <span className="dash-tone--red" role="alert">
        Error: {outcome.error}
      </span>
    );
  if (outcome.made === 0) return <span>No parts have a preferred vendor set.</span>;
  return (
    <span className="dash-tone--green" role="status">
      Created {outcome.made} draft PO{outcome.made > 1 ? "s" : ""} — check Purchasing.
    </span>
  );
}
