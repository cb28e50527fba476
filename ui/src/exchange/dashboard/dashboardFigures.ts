// The figures the dashboard shows, fetched when the view opens and again whenever something may have changed
// them under it ("Refresh", the end of the workflow demo).
import { num } from "../../lib/format";
import { useProductionBoardStore } from "../../board/productionBoardStore";
import { useReportStore } from "../reportStore";
import { moduleConfig, useDashboardLayoutStore, useDashboardRefresh } from "./dashboardLayout";

/** The view's own figures: key figures, trends, low stock and the production board. */
export function fetchDashboardFigures() {
  const reports = useReportStore.getState();
  const board = useProductionBoardStore.getState();
  const months = num(moduleConfig(useDashboardLayoutStore.getState().moduleConfigs, "trends").months) || 12;
  void reports.fetchKpis();
  void reports.fetchMonthlyTrends(months);
  void reports.fetchLowStockParts();
  void board.fetchBoard();
  void board.fetchKpis();
}

/** Every figure on the dashboard read again, the modules that fetch their own included. */
export function refreshDashboard() {
  fetchDashboardFigures();
  useDashboardRefresh.getState().refresh();
}
