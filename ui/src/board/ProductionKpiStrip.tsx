// Six key figures of the open customer purchase orders. Fetched again every time the strip is shown;
// until the first figures arrive it shows nothing, and a failed fetch keeps the last ones.
import { useEffect } from "react";
import type { CurrentKpis } from "../production/commands";
import { formatWholeDollars, numberFormat } from "../lib/format";
import { useProductionBoardStore } from "./productionBoardStore";
import "./production.css";

const ONE_DECIMAL = numberFormat({ minimumFractionDigits: 1, maximumFractionDigits: 1 });

export interface KpiCard {
  label: string;
  value: string;
  tone: "blue" | "purple" | "red" | "green" | "secondary";
}

/** The cards in their order, with their values and colours. */
export function kpiCards(kpis: CurrentKpis): KpiCard[] {
  const overdue = kpis.overdue_lines;
  return [
    { label: "Total Backlog", value: formatWholeDollars(kpis.total_backlog), tone: "blue" },
    { label: "Open POs", value: String(kpis.open_pos), tone: "purple" },
    { label: "Open Lines", value: String(kpis.open_lines), tone: "blue" },
    { label: "Overdue Lines", value: String(overdue), tone: overdue > 0 ? "red" : "green" },
    { label: "PO Value", value: formatWholeDollars(kpis.total_po_value), tone: "green" },
    { label: "Avg Lines/PO", value: ONE_DECIMAL().format(kpis.avg_lines_per_po), tone: "secondary" },
  ];
}

export function ProductionKpiStrip() {
  const kpis = useProductionBoardStore((s) => s.kpis);
  const fetchKpis = useProductionBoardStore((s) => s.fetchKpis);
  useEffect(() => {
    void fetchKpis();
  }, [fetchKpis]);
  if (!kpis) return null;
  return (
    <div className="kpi-strip" data-testid="kpi-strip">
      {kpiCards(kpis).map((card) => (
        <div key={card.label} className="card kpi-card">
          <div className="kpi-card__label">{card.label}</div>
          <div className={`kpi-card__value kpi-tone--${card.tone}`}>{card.value}</div>
        </div>
      ))}
    </div>
  );
}
