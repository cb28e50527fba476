// The dashboard's chart modules and their settings panels: Business Trends, the AR aging chart, inventory
// value by part and the top customers by revenue.
import { Bar, BarChart, CartesianGrid, Cell, Legend, Pie, PieChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { formatMoney, num, partName } from "../../lib/format";
import type { InventoryRow } from "../../ledger/commands";
import { useReportStore } from "../reportStore";
import { agingColour, compactDollars, counted, RANK_COLOURS, rankColour, shortName, TOP_CUSTOMER_COLOURS } from "./chartFormat";
import { agingChartHeight, inventoryChartHeight, inventoryTopN, topCustomersChartHeight, topCustomersTopN } from "./chartHeights";
import { ChartTooltip } from "./ChartTooltip";
import { countOptions, monthOptions, SettingChoice, useFetchWhenShown, useModuleSettings } from "./moduleSettings";
import { TrendsChart, type TrendsSettings } from "./TrendsChart";

const CHART_TYPES = {
  trends: [
    { value: "line", label: "Line" },
    { value: "area", label: "Area" },
    { value: "bar", label: "Bar" },
  ],
  aging: [
    { value: "bar", label: "Bar" },
    { value: "pie", label: "Pie" },
  ],
  inventory: [
    { value: "bar", label: "Bar" },
    { value: "hbar", label: "H-Bar" },
    { value: "pie", label: "Pie" },
  ],
} as const;

const percent = (share: number | undefined) => `${((share ?? 0) * 100).toFixed(0)}%`;

// ---- Business Trends --------------------------------------------------------------------------------------

export function trendsSettings(config: Record<string, unknown>): TrendsSettings & { months: number } {
  return {
    chartType: String(config.chartType ?? "line"),
    months: Math.max(1, num(config.months) || 12),
    showRevenue: config.showRevenue !== false,
    showCosts: config.showCosts !== false,
    showPayments: config.showPayments !== false,
  };
}

export function TrendsModule() {
  const [config] = useModuleSettings("trends");
  const settings = trendsSettings(config);
  const trends = useReportStore((s) => s.monthlyTrends);
  const fetchMonthlyTrends = useReportStore((s) => s.fetchMonthlyTrends);
  useFetchWhenShown(() => fetchMonthlyTrends(settings.months), [settings.months]);
  return <TrendsChart rows={trends.slice(-settings.months)} settings={settings} />;
}

const SERIES_BOXES = [
  { key: "showRevenue", label: "Revenue", colour: "#22c55e" },
  { key: "showCosts", label: "Costs", colour: "#ef4444" },
  { key: "showPayments", label: "Payments", colour: "#3b82f6" },
] as const;

export function TrendsSettingsPanel() {
  const [config, update] = useModuleSettings("trends");
  const settings = trendsSettings(config);
  return (
    <>
      <div className="dash-setting" role="group" aria-label="Series">
        <span className="dash-setting__label">Series</span>
        <div className="dash-setting__choices">
          {SERIES_BOXES.map((s) => (
            <label key={s.key} className="dash-check">
              <input type="checkbox" checked={settings[s.key]} onChange={(e) => update({ [s.key]: e.target.checked })} style={{ accentColor: s.colour }} />
              <span className="dash-swatch" style={{ background: s.colour }} aria-hidden="true" />
              {s.label}
            </label>
          ))}
        </div>
      </div>
      <SettingChoice label="Chart Type" options={CHART_TYPES.trends} value={settings.chartType} onChange={(chartType) => update({ chartType })} />
      <SettingChoice label="Time Range" options={monthOptions([3, 6, 12, 24])} value={settings.months} onChange={(months) => update({ months })} />
    </>
  );
}

// ---- AR Aging Chart ---------------------------------------------------------------------------------------

export function ArAgingChartModule() {
  const [config] = useModuleSettings("ar-aging-chart");
  const aging = useReportStore((s) => s.aging);
  const fetchAging = useReportStore((s) => s.fetchAging);
  useFetchWhenShown(fetchAging);
  if (aging.length === 0) return <p className="dash-empty">No outstanding invoices.</p>;
  const pie = config.chartType === "pie";
  const whole = aging.reduce((sum, b) => sum + b.total, 0);
  return (
    <div className="dash-chart" data-testid="aging-chart" data-chart-type={pie ? "pie" : "bar"}>
      <ResponsiveContainer width="100%" height={agingChartHeight(config)}>
        {pie ? (
          <PieChart margin={{ top: 16, right: 8, bottom: 8, left: 8 }}>
            <Pie
              data={aging}
              dataKey="total"
              nameKey="bucket"
              outerRadius={95}
              isAnimationActive={false}
              labelLine
              label={({ value }: { value?: number }) => (whole > 0 && num(value) / whole > 0.03 ? percent(num(value) / whole) : "")}
            >
              {aging.map((b) => (
                <Cell key={b.bucket} fill={agingColour(b.bucket)} />
              ))}
            </Pie>
            <Tooltip content={<ChartTooltip lines={(p) => p.map((e) => ({ text: `${e.name}: ${formatMoney(e.value)}` }))} />} />
            <Legend itemSorter={(item) => aging.findIndex((b) => b.bucket === item.value)} />
          </PieChart>
        ) : (
          <BarChart data={aging} margin={{ top: 8, right: 16, bottom: 0, left: 8 }}>
            <CartesianGrid strokeDasharray="3 3" />
            <XAxis dataKey="bucket" />
            <YAxis tickFormatter={(v: number) => compactDollars(v, 1, 0)} width={64} />
            <Tooltip
              content={
                <ChartTooltip
                  title={(label) => String(label)}
                  lines={(p) => [
                    { text: formatMoney(p[0]?.value) },
                    { text: counted(p[0]?.payload?.count, "invoice", "invoices") },
                  ]}
                />
              }
            />
            <Bar dataKey="total" name="Total" isAnimationActive={false}>
              {aging.map((b) => (
                <Cell key={b.bucket} fill={agingColour(b.bucket)} />
              ))}
            </Bar>
          </BarChart>
        )}
      </ResponsiveContainer>
    </div>
  );
}

export function ArAgingChartSettingsPanel() {
  const [config, update] = useModuleSettings("ar-aging-chart");
  return <SettingChoice label="Chart Type" options={CHART_TYPES.aging} value={config.chartType} onChange={(chartType) => update({ chartType })} />;
}

// ---- Inventory Value by Part ------------------------------------------------------------------------------

/** The `topN` parts of the highest stock value, highest first. */
export function topInventory(rows: readonly InventoryRow[], topN: number): InventoryRow[] {
  return [...rows].sort((a, b) => b.extended_value - a.extended_value).slice(0, topN);
}

const partTitle = (row: InventoryRow | undefined) => (row ? partName(row) : "");

export function InventoryChartModule() {
  const [config] = useModuleSettings("inventory-chart");
  const inventory = useReportStore((s) => s.inventory);
  const fetchInventory = useReportStore((s) => s.fetchInventory);
  useFetchWhenShown(fetchInventory);
  if (inventory.length === 0) return <p className="dash-empty">No inventory data yet.</p>;
  const rows = topInventory(inventory, inventoryTopN(config));
  const type = String(config.chartType ?? "bar");
  const cells = rows.map((r, i) => <Cell key={r.part_number} fill={rankColour(RANK_COLOURS, i)} />);
  const barTooltip = (
    <Tooltip
      content={
        <ChartTooltip
          title={(_label, p) => partTitle(p[0]?.payload as InventoryRow | undefined)}
          lines={(p) => [{ text: formatMoney(p[0]?.value) }]}
        />
      }
    />
  );
  const money = (v: number) => compactDollars(v, 2, 1);
  let chart;
  if (type === "pie") {
    const whole = rows.reduce((sum, r) => sum + r.extended_value, 0);
    chart = (
      <PieChart margin={{ top: 16, right: 8, bottom: 8, left: 8 }}>
        <Pie
          data={rows}
          dataKey="extended_value"
          nameKey="part_number"
          outerRadius={100}
          isAnimationActive={false}
          labelLine={false}
          label={({ name, value }: { name?: string; value?: number }) => `${name} ${percent(whole > 0 ? num(value) / whole : 0)}`}
        >
          {cells}
        </Pie>
        <Tooltip content={<ChartTooltip lines={(p) => [{ text: formatMoney(p[0]?.value) }]} />} />
        <Legend itemSorter={(item) => rows.findIndex((r) => r.part_number === item.value)} />
      </PieChart>
    );
  } else if (type === "hbar") {
    chart = (
      <BarChart data={rows} layout="vertical" margin={{ top: 8, right: 16, bottom: 0, left: 8 }}>
        <CartesianGrid strokeDasharray="3 3" />
        <XAxis type="number" tickFormatter={money} />
        <YAxis type="category" dataKey="part_number" width={96} />
        {barTooltip}
        <Bar dataKey="extended_value" name="Value" isAnimationActive={false}>
          {cells}
        </Bar>
      </BarChart>
    );
  } else {
    chart = (
      <BarChart data={rows} margin={{ top: 8, right: 16, bottom: 0, left: 8 }}>
        <CartesianGrid strokeDasharray="3 3" />
        <XAxis dataKey="part_number" />
        <YAxis tickFormatter={money} width={72} />
        {barTooltip}
        <Bar dataKey="extended_value" name="Value" isAnimationActive={false}>
          {cells}
        </Bar>
      </BarChart>
    );
  }
  return (
    <div className="dash-chart" data-testid="inventory-chart" data-chart-type={type} data-bars={rows.length}>
      <ResponsiveContainer width="100%" height={inventoryChartHeight(config, rows.length)}>
        {chart}
      </ResponsiveContainer>
    </div>
  );
}

export function InventoryChartSettingsPanel() {
  const [config, update] = useModuleSettings("inventory-chart");
  return (
    <>
      <SettingChoice label="Chart Type" options={CHART_TYPES.inventory} value={config.chartType} onChange={(chartType) => update({ chartType })} />
      <SettingChoice label="Show Top" options={countOptions([5, 10, 15, 20])} value={num(config.topN)} onChange={(topN) => update({ topN })} />
    </>
  );
}

// ---- Top Customers by Revenue -----------------------------------------------------------------------------

export function TopCustomersModule() {
  const [config] = useModuleSettings("top-customers");
  const summary = useReportStore((s) => s.salesSummary);
  const fetchSalesSummary = useReportStore((s) => s.fetchSalesSummary);
  useFetchWhenShown(() => fetchSalesSummary());
  const customers = summary?.top_customers ?? [];
  if (customers.length === 0) return <p className="dash-empty">No sales data yet.</p>;
  const rows = customers.slice(0, topCustomersTopN(config)).map((c) => ({ ...c, name: shortName(c.customer_name) }));
  return (
    <div className="dash-chart" data-testid="top-customers-chart" data-bars={rows.length}>
      <ResponsiveContainer width="100%" height={topCustomersChartHeight(config, rows.length)}>
        <BarChart data={rows} layout="vertical" margin={{ top: 8, right: 16, bottom: 0, left: 8 }}>
          <CartesianGrid strokeDasharray="3 3" />
          <XAxis type="number" tickFormatter={(v: number) => compactDollars(v, 2, 1)} />
          <YAxis type="category" dataKey="name" width={128} />
          <Tooltip
            content={
              <ChartTooltip
                title={(label) => String(label)}
                lines={(p) => [
                  { text: formatMoney(p[0]?.value) },
                  { text: counted(p[0]?.payload?.order_count, "order", "orders") },
                ]}
              />
            }
          />
          <Bar dataKey="total_revenue" name="Revenue" isAnimationActive={false}>
            {rows.map((_row, i) => (
              <Cell key={i} fill={rankColour(TOP_CUSTOMER_COLOURS, i)} />
            ))}
          </Bar>
        </BarChart>
      </ResponsiveContainer>
    </div>
  );
}

export function TopCustomersSettingsPanel() {
  const [config, update] = useModuleSettings("top-customers");
  return <SettingChoice label="Show Top" options={countOptions([3, 5, 10, 15])} value={num(config.topN)} onChange={(topN) => update({ topN })} />;
}
