// The dashboard's production module: shown only while the station board has open order lines; then
// the key figures and the work-center grid, with a link to the orders view.
import { num } from "../../lib/format";
import { useErpStore } from "../../stores/erpStore";
import { useProductionBoardStore } from "../../stores/productionBoardStore";
import { ProductionKpiStrip } from "./ProductionKpiStrip";
import { WorkCenterBoardPanel } from "./WorkCenterBoardPanel";
import "./production.css";

export function ProductionBoardModule() {
  const board = useProductionBoardStore((s) => s.board);
  const setView = useErpStore((s) => s.setView);
  if (!board || num(board.total_lines) <= 0) return null;
  return (
    <section className="card prod-module" data-testid="dashboard-module-board">
      <div className="prod-module__head">
        <span className="card-header prod-module__title">Production Board</span>
        <button type="button" className="prod-link" onClick={() => setView("orders")}>
          View orders
        </button>
      </div>
      <ProductionKpiStrip />
      <div className="prod-module__board">
        <WorkCenterBoardPanel />
      </div>
    </section>
  );
}
