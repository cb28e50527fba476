// The report answers shared by the dashboard and the reports screen. Each fetch replaces its field with the
// command's answer; a failed call keeps the previous answer and shows nothing. `loading` is one flag for the
// inventory, aging and sales-summary calls.
import { create } from "zustand";
import { invoke } from "../lib/bridge";
import type { ArgsOf } from "../lib/commands";
import type { AgingBucket, DashboardKpis, InventoryRow, LowStockPart, MonthlyTrend, SalesSummary } from "../ledger/commands";

export interface ReportState {
  kpis: DashboardKpis | null;
  inventory: InventoryRow[];
  aging: AgingBucket[];
  salesSummary: SalesSummary | null;
  monthlyTrends: MonthlyTrend[];
  lowStockParts: LowStockPart[];
  loading: boolean;
  fetchKpis(): Promise<void>;
  fetchInventory(): Promise<void>;
  fetchAging(): Promise<void>;
  /** An empty or missing date is left out of the call. */
  fetchSalesSummary(fromDate?: string, toDate?: string): Promise<void>;
  /** 12 months when no count is given. */
  fetchMonthlyTrends(months?: number): Promise<void>;
  fetchLowStockParts(): Promise<void>;
}

export const useReportStore = create<ReportState>()((set) => {
  /** Puts the call's answer in `field`; a failure keeps what was there. */
  const fill =
    <K extends keyof ReportState>(field: K, call: () => Promise<ReportState[K]>, withLoading = false) =>
    async () => {
      if (withLoading) set({ loading: true });
      try {
        const patch: Partial<ReportState> = withLoading ? { loading: false } : {};
        patch[field] = await call();
        set(patch);
      } catch {
        if (withLoading) set({ loading: false });
      }
    };
  return {
    kpis: null,
    inventory: [],
    aging: [],
    salesSummary: null,
    monthlyTrends: [],
    lowStockParts: [],
    loading: false,
    fetchKpis: fill("kpis", () => invoke("get_dashboard_kpis")),
    fetchInventory: fill("inventory", () => invoke("get_inventory_valuation"), true),
    fetchAging: fill("aging", () => invoke("get_ar_aging"), true),
    fetchSalesSummary: (fromDate, toDate) => {
      const args: ArgsOf<"get_sales_summary"> = {};
      if (fromDate) args.fromDate = fromDate;
      if (toDate) args.toDate = toDate;
      return fill("salesSummary", () => invoke("get_sales_summary", args), true)();
    },
    fetchMonthlyTrends: (months) => fill("monthlyTrends", () => invoke("get_monthly_trends", { months: months ?? 12 }))(),
    fetchLowStockParts: fill("lowStockParts", () => invoke("get_low_stock_parts")),
  };
});
