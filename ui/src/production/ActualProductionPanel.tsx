// "Actual production" under the selected work order: its production reports with what became of the units
// held for rework, the button that reports more while it runs, and "Resolve rework" on each report that still
// holds units. Both open the shared correction dialog; after a success the history and the work order reload.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../lib/bridge";
import { useCanEdit } from "../access/permissions";
import { CorrectionDialog, type CorrectionAction } from "../records/CorrectionDialog";
import type { ProductionReportLine } from "../purchasing/commands";
import { useWorkOrderStore } from "./workOrderStore";
import "../records/panels.css";
import "./workOrders.css";

export interface ActualProductionPanelProps {
  workOrder: { id: string; status: string };
  /** Reloads the work order after a report or a disposition changed it. */
  onChanged?: () => unknown | Promise<unknown>;
}

/** The report as one line; the last two separators carry two spaces on each side. */
export function productionLineText(r: ProductionReportLine): string {
  return (
    `${r.date}: good ${r.good} · scrap ${r.scrap} · sent to rework ${r.rework} · still held ${r.held}` +
    `  ·  rework recovered ${r.recovered_good}  ·  rework scrapped ${r.rework_scrap}`
  );
}

export function reportAction(woId: string): CorrectionAction {
  return {
    title: "Report production",
    command: "report_production",
    args: { woId },
    fields: [
      { key: "goodQty", label: "Good quantity" },
      { key: "scrapQty", label: "Scrap quantity" },
      { key: "reworkQty", label: "Hold for rework" },
    ],
    description:
      "Report newly processed units, not cumulative totals. Materials are consumed for the combined good, scrap, and rework quantities.",
  };
}

export function resolveAction(report: ProductionReportLine): CorrectionAction {
  return {
    title: "Resolve rework",
    command: "resolve_rework",
    args: { reportId: report.id },
    fields: [
      { key: "goodQty", label: "Good quantity" },
      { key: "scrapQty", label: "Scrap quantity" },
    ],
    description: `Resolve up to ${report.held} held units. Their existing material cost moves from work in progress; no additional material is consumed.`,
  };
}

export function ActualProductionPanel({ workOrder, onChanged }: ActualProductionPanelProps) {
  const canEdit = useCanEdit();
  const [reports, setReports] = useState<ProductionReportLine[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [action, setAction] = useState<CorrectionAction | null>(null);
  const latest = useRef(0);

  const load = useCallback(async () => {
    const request = ++latest.current;
    try {
      const rows = await useWorkOrderStore.getState().getProductionHistory(workOrder.id);
      if (request !== latest.current) return;
      setReports(rows);
      setError(null);
    } catch (e) {
      if (request === latest.current) setError(errorText(e));
    }
  }, [workOrder.id]);

  useEffect(() => {
    void load();
  }, [load, workOrder.status]);

  const done = async () => {
    await Promise.all([load(), onChanged?.()]);
  };

  return (
    <section className="hv-panel hv-production" data-testid="actual-production" data-open="true">
      <div className="hv-panel__header hv-production__header">
        <span className="hv-panel__title">Actual production</span>
        {canEdit && workOrder.status === "in_progress" && (
          <button type="button" className="btn btn-primary hv-production__report" onClick={() => setAction(reportAction(workOrder.id))}>
            Report production
          </button>
        )}
      </div>
      <div className="hv-panel__body">
        <p className="hv-panel__muted">
          Good output enters finished stock. Scrap is expensed. Rework material stays in work in progress until resolved.
        </p>
        {error && (
          <div className="hv-panel__error" role="alert">
            {error}
          </div>
        )}
        <ul className="hv-panel__list">
          {reports.map((r) => (
            <li key={r.id} className="hv-production__report-line" data-testid="production-report">
              <div className="hv-production__line">{productionLineText(r)}</div>
              <div className="hv-production__reason">{r.reason}</div>
              {canEdit && r.held > 0 && (
                <button type="button" className="btn hv-production__resolve" onClick={() => setAction(resolveAction(r))}>
                  Resolve rework
                </button>
              )}
            </li>
          ))}
        </ul>
      </div>
      {action && <CorrectionDialog action={action} onClose={() => setAction(null)} onDone={done} />}
    </section>
  );
}
