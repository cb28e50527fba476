// The view "reports": seven tabs of reports under the title. The tab is the screen's own and starts at
// "Inventory Valuation" each time the screen opens; the figures come from the report store shared with the
// dashboard, the payables aging from the vendor-bill store and the pipeline from its own command.
import { useEffect, useState, type FormEvent } from "react";
import { DASH, formatMoney } from "../../lib/format";
import { useReportStore } from "../reportStore";
import type { AgingBucket } from "../../ledger/commands";
import { useVendorBillStore } from "../../payables/vendorBillStore";
import { trendsSettings } from "../dashboard/ChartModules";
import { moduleConfig, useDashboardLayoutStore } from "../dashboard/dashboardLayout";
import { TrendsChart } from "../dashboard/TrendsChart";
import { AgingBuckets, type AgingSide } from "./AgingBuckets";
import { PipelineDiagram } from "./PipelineDiagram";
import "../dashboard/dashboard.css";
import "./reports.css";

const TABS = [
  { id: "inventory", label: "Inventory Valuation", Tab: InventoryTab },
  { id: "aging", label: "AR Aging", Tab: ArAgingTab },
  { id: "ap_aging", label: "AP Aging", Tab: ApAgingTab },
  { id: "sales", label: "Sales Summary", Tab: SalesSummaryTab },
  { id: "po", label: "PO Summary", Tab: PoSummaryTab },
  { id: "trends", label: "Trends", Tab: TrendsTab },
  { id: "pipeline", label: "Pipeline Diagram", Tab: PipelineDiagram },
] as const;

export function ReportsScreen() {
  const [tab, setTab] = useState<(typeof TABS)[number]["id"]>("inventory");
  const current = TABS.find((t) => t.id === tab) ?? TABS[0];
  return (
    <div className="reports" data-testid="reports-screen">
      <h2 className="reports__title">Reports</h2>
      <div className="reports__tabs" role="tablist" aria-label="Reports">
        {TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            id={`report-tab-${t.id}`}
            aria-selected={t.id === tab}
            aria-controls="report-panel"
            className="reports__tab"
            onClick={() => setTab(t.id)}
            onKeyDown={(e) => {
              if (e.key !== "ArrowRight" && e.key !== "ArrowLeft") return;
              const at = TABS.findIndex((x) => x.id === t.id);
              const next = TABS[(at + (e.key === "ArrowRight" ? 1 : TABS.length - 1)) % TABS.length];
              setTab(next.id);
              document.getElementById(`report-tab-${next.id}`)?.focus();
            }}
            tabIndex={t.id === tab ? 0 : -1}
          >
            {t.label}
          </button>
        ))}
      </div>
      <div className="reports__panel" role="tabpanel" id="report-panel" aria-labelledby={`report-tab-${current.id}`} data-tab={current.id}>
        <current.Tab />
      </div>
    </div>
  );
}

function TotalLine({ label, total, onRefresh }: { label: string; total: number; onRefresh?: () => void }) {
  return (
    <div className="reports__total">
      <span>
        {label}
        <strong data-testid="report-total">{formatMoney(total)}</strong>
      </span>
      {onRefresh && (
        <button type="button" className="btn" onClick={onRefresh}>
          Refresh
        </button>
      )}
    </div>
  );
}

function InventoryTab() {
  const rows = useReportStore((s) => s.inventory);
  const loading = useReportStore((s) => s.loading);
  const fetchInventory = useReportStore((s) => s.fetchInventory);
  useEffect(() => {
    void fetchInventory();
  }, [fetchInventory]);
  const total = rows.reduce((sum, r) => sum + r.extended_value, 0);
  return (
    <>
      <TotalLine label="Total Inventory Value: " total={total} onRefresh={() => void fetchInventory()} />
      <div className="card reports__table-card">
        <table className="reports__table">
          <thead>
            <tr>
              <th>Part#</th>
              <th>Description</th>
              <th>Category</th>
              <th className="dash-num">QOH</th>
              <th className="dash-num">Avg Cost</th>
              <th className="dash-num">Ext. Value</th>
            </tr>
          </thead>
          <tbody>
            {loading ? (
              <EmptyRow columns={6} text="Loading..." />
            ) : rows.length === 0 ? (
              <EmptyRow columns={6} text="No parts with inventory." />
            ) : (
              rows.map((r) => (
                <tr key={r.part_number} data-testid="inventory-row">
                  <td className="mono dash-code">{r.part_number}</td>
                  <td>{r.description || DASH}</td>
                  <td>{r.category || DASH}</td>
                  <td className="dash-num">{r.qoh}</td>
                  <td className="dash-num">{formatMoney(r.avg_cost)}</td>
                  <td className="dash-num">
                    <strong>{formatMoney(r.extended_value)}</strong>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
    </>
  );
}

function EmptyRow({ columns, text }: { columns: number; text: string }) {
  return (
    <tr>
      <td colSpan={columns} className="reports__empty">
        {text}
      </td>
    </tr>
  );
}

const RECEIVABLES: AgingSide = { command: "list_ar_aging_invoices", one: "invoice", many: "invoices", numberHeader: "Invoice #", partyHeader: "Customer", view: "invoices" };
const PAYABLES: AgingSide = { command: "list_ap_aging_bills", one: "bill", many: "bills", numberHeader: "Bill#", partyHeader: "Vendor" };

const bucketTotal = (buckets: AgingBucket[]) => buckets.reduce((sum, b) => sum + b.total, 0);

function ArAgingTab() {
  const aging = useReportStore((s) => s.aging);
  const loading = useReportStore((s) => s.loading);
  const fetchAging = useReportStore((s) => s.fetchAging);
  useEffect(() => {
    void fetchAging();
  }, [fetchAging]);
  return (
    <>
      <TotalLine label="Total Accounts Receivable: " total={bucketTotal(aging)} onRefresh={() => void fetchAging()} />
      {loading ? (
        <p className="dash-empty">Loading...</p>
      ) : aging.length === 0 ? (
        <p className="dash-empty">No outstanding invoices.</p>
      ) : (
        <AgingBuckets buckets={aging} side={RECEIVABLES} />
      )}
    </>
  );
}

function ApAgingTab() {
  const aging = useVendorBillStore((s) => s.apAging);
  const fetchApAging = useVendorBillStore((s) => s.fetchApAging);
  useEffect(() => {
    void fetchApAging();
  }, [fetchApAging]);
  return (
    <>
      <TotalLine label="Total Accounts Payable: " total={bucketTotal(aging)} onRefresh={() => void fetchApAging()} />
      {aging.length === 0 ? <p className="dash-empty">No outstanding vendor bills.</p> : <AgingBuckets buckets={aging} side={PAYABLES} />}
    </>
  );
}

function SalesSummaryTab() {
  const summary = useReportStore((s) => s.salesSummary);
  const loading = useReportStore((s) => s.loading);
  const fetchSalesSummary = useReportStore((s) => s.fetchSalesSummary);
  const [from, setFrom] = useState("");
  const [to, setTo] = useState("");
  useEffect(() => {
    void fetchSalesSummary();
  }, [fetchSalesSummary]);
  const filter = (e: FormEvent) => {
    e.preventDefault();
    void fetchSalesSummary(from || undefined, to || undefined);
  };
  return (
    <>
      <form className="reports__filter" onSubmit={filter}>
        <label className="reports__field">
          <span>From</span>
          <input type="date" value={from} onChange={(e) => setFrom(e.target.value)} />
        </label>
        <label className="reports__field">
          <span>To</span>
          <input type="date" value={to} onChange={(e) => setTo(e.target.value)} />
        </label>
        <button type="submit" className="btn btn-primary">
          Filter
        </button>
      </form>
      {loading ? (
        <p className="dash-empty">Loading...</p>
      ) : summary ? (
        <>
          <div className="dash-kpis">
            <div className="dash-kpi">
              <div className="dash-kpi__label">Total Orders</div>
              <div className="dash-kpi__value dash-tone--blue" data-testid="sales-total-orders">
                {summary.total_orders}
              </div>
            </div>
            <div className="dash-kpi">
              <div className="dash-kpi__label">Total Revenue</div>
              <div className="dash-kpi__value dash-tone--green" data-testid="sales-total-revenue">
                {formatMoney(summary.total_revenue)}
              </div>
            </div>
          </div>
          {summary.top_customers.length > 0 && (
            <div className="card reports__table-card">
              <div className="card-header">Top Customers</div>
              <table className="reports__table">
                <thead>
                  <tr>
                    <th>Customer</th>
                    <th className="dash-num">Orders</th>
                    <th className="dash-num">Revenue</th>
                  </tr>
                </thead>
                <tbody>
                  {summary.top_customers.map((c, i) => (
                    <tr key={i} data-testid="top-customer-row">
                      <td>{c.customer_name}</td>
                      <td className="dash-num">{c.order_count}</td>
                      <td className="dash-num">{formatMoney(c.total_revenue)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </>
      ) : null}
    </>
  );
}

function PoSummaryTab() {
  const kpis = useReportStore((s) => s.kpis);
  const fetchKpis = useReportStore((s) => s.fetchKpis);
  useEffect(() => {
    void fetchKpis();
  }, [fetchKpis]);
  return (
    <>
      <div className="reports__total">
        <span />
        <button type="button" className="btn" onClick={() => void fetchKpis()}>
          Refresh
        </button>
      </div>
      <div className="card">
        {kpis ? "PO reporting uses the Purchase Orders and Board views for detailed data. Check the Dashboard for PO KPIs." : "Loading..."}
      </div>
    </>
  );
}

const TREND_MONTHS = [6, 12, 24] as const;

function TrendsTab() {
  const [months, setMonths] = useState<number>(12);
  const trends = useReportStore((s) => s.monthlyTrends);
  const fetchMonthlyTrends = useReportStore((s) => s.fetchMonthlyTrends);
  const configs = useDashboardLayoutStore((s) => s.moduleConfigs);
  useEffect(() => {
    void fetchMonthlyTrends(months);
  }, [fetchMonthlyTrends, months]);
  return (
    <>
      <div className="reports__months" role="group" aria-label="Months">
        {TREND_MONTHS.map((n) => (
          <button key={n} type="button" className="dash-choice" aria-pressed={n === months} onClick={() => setMonths(n)}>
            {n}mo
          </button>
        ))}
      </div>
      <div className="card">
        <TrendsChart rows={trends.slice(-months)} settings={trendsSettings(moduleConfig(configs, "trends"))} />
      </div>
    </>
  );
}
