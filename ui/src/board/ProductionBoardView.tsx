// The view "board": the work-center grid of the shop floor.
import { WorkCenterBoardPanel } from "./WorkCenterBoardPanel";
import "./production.css";

export function ProductionBoardView() {
  return (
    <div className="prod-view" data-testid="production-board-view">
      <h2 className="prod-view__title">Production Board</h2>
      <WorkCenterBoardPanel />
    </div>
  );
}
