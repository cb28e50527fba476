// The dashboard's production module: the key figures of the open customer purchase orders and the
// work-center grid. The module is shown only while the station board has order lines.
import { useProductionBoardStore } from "./productionBoardStore";
import { ProductionKpiStrip } from "./ProductionKpiStrip";
import { WorkCenterBoardPanel } from "./WorkCenterBoardPanel";
import "./production.css";

/** Whether the board holds any order line. */
export function useBoardHasLines(): boolean {
  return useProductionBoardStore((s) => !!s.board && s.board.total_lines > 0);
}

export function ProductionBoardModule() {
  return (
    <>
      <ProductionKpiStrip />
      <div className="prod-module__board">
        <WorkCenterBoardPanel />
      </div>
    </>
  );
}
