// Revenue, costs and payments received month by month, as a line, area or bar chart: the dashboard's
// Business Trends module and the reports' Trends tab draw the same chart.
import { Area, AreaChart, Bar, BarChart, CartesianGrid, Legend, Line, LineChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from "recharts";
import { formatMoney } from "../../lib/format";
import type { MonthlyTrend } from "../../ledger/commands";
import { compactDollars, monthLabel, SERIES_COLOURS } from "./chartFormat";
import { TRENDS_CHART_HEIGHT } from "./chartHeights";
import { ChartTooltip } from "./ChartTooltip";

export interface TrendsSettings {
  chartType: string;
  showRevenue: boolean;
  showCosts: boolean;
  showPayments: boolean;
}

const SERIES = [
  { key: "revenue", name: "Revenue", setting: "showRevenue" },
  { key: "costs", name: "Costs", setting: "showCosts" },
  { key: "payments_received", name: "Payments Received", setting: "showPayments" },
] as const;

export const NO_TRENDS = "No trend data yet. Create sales orders, invoices, or purchase orders to see trends.";

export function TrendsChart({ rows, settings }: { rows: MonthlyTrend[]; settings: TrendsSettings }) {
  if (rows.length === 0) return <p className="dash-empty">{NO_TRENDS}</p>;
  const shown = SERIES.filter((s) => settings[s.setting] !== false);
  const series = shown.map((s) => {
    const colour = SERIES_COLOURS[s.key];
    if (settings.chartType === "bar")
      return <Bar key={s.key} dataKey={s.key} name={s.name} fill={colour} radius={[3, 3, 0, 0]} isAnimationActive={false} />;
    if (settings.chartType === "area")
      return (
        <Area key={s.key} type="monotone" dataKey={s.key} name={s.name} stroke={colour} strokeWidth={2} fill={colour} fillOpacity={0.12} dot={false} isAnimationActive={false} />
      );
    return <Line key={s.key} type="monotone" dataKey={s.key} name={s.name} stroke={colour} strokeWidth={2} dot={false} isAnimationActive={false} />;
  });
  const Chart = settings.chartType === "bar" ? BarChart : settings.chartType === "area" ? AreaChart : LineChart;
  return (
    <div className="dash-chart" data-testid="trends-chart" data-chart-type={settings.chartType} data-months={rows.length}>
      <ResponsiveContainer width="100%" height={TRENDS_CHART_HEIGHT}>
        <Chart data={rows} margin={{ top: 8, right: 16, bottom: 0, left: 8 }}>
          <CartesianGrid strokeDasharray="3 3" />
          <XAxis dataKey="month" tickFormatter={monthLabel} />
          <YAxis tickFormatter={(v: number) => compactDollars(v, 1, 0)} width={64} />
          <Tooltip
            content={
              <ChartTooltip
                title={(label) => monthLabel(label)}
                lines={(payload) => payload.map((p) => ({ text: `${p.name}: ${formatMoney(p.value)}`, colour: p.color }))}
              />
            }
          />
          {/* In the series' order: the library's own order is alphabetical. */}
          <Legend itemSorter={(item) => SERIES.findIndex((s) => s.key === item.dataKey)} />
          {series}
        </Chart>
      </ResponsiveContainer>
    </div>
  );
}
