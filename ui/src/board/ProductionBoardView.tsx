// The view "board": the work-center grid of the shop floor. The page header names the view and the grid's
// own heading row (with its Refresh) names the board: no third heading.
import { WorkCenterBoardPanel } from "./WorkCenterBoardPanel";
import "./production.css";

export function ProductionBoardView() {
  return (
    <div className="prod-view" data-testid="production-board-view">
      <WorkCenterBoardPanel />
    </div>
  );
}
