// The report answers shared by the dashboard and the reports screen. Each fetch replaces its field with the
// command's answer; a failed call keeps the previous answer and shows nothing. `loading` is one flag for the
// inventory, aging and sales-summary calls.
import { create } from "zustand";
import { type Args, type CommandName, invokeByName } from "../lib/bridge";

export interface DashboardKpis {
  total_customers: number;
  total_vendors: number;
  total_parts: number;
  inventory_value: number;
  open_so_count: number;
  open_so_value: number;
  open_quote_count: number;
  open_quote_value: number;
  overdue_invoice_count: number;
  overdue_invoice_value: number;
  low_stock_alert_count: number;
  open_po_count: number;
  open_po_value: number;
  active_wo_count: number;
}

export interface InventoryRow {
  part_number: string;
  description: string | null;
  category: string | null;
  qoh: number;
  avg_cost: number;
  extended_value: number;
}

export interface AgingBucket {
  bucket: string;
  count: number;
  total: number;
}

export interface TopCustomer {
  customer_name: string;
  order_count: number;
  total_revenue: number;
}

export interface SalesSummary {
  total_orders: number;
  total_revenue: number;
  top_customers: TopCustomer[];
}

export interface MonthlyTrend {
  month: string;
  revenue: number;
  costs: number;
  payments_received: number;
}

export interface LowStockPart {
  id: string;
  part_number: string;
  description: string | null;
  category: string | null;
  qoh: number;
  reorder_point: number;
  units_below: number;
}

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
  /** Puts the command's answer in `field`; a failure keeps what was there. */
  const fill = (field: keyof ReportState, command: CommandName, args: Args = {}, withLoading = false) => async () => {
    if (withLoading) set({ loading: true });
    try {
      const answer = await invokeByName(command, args);
      set({ [field]: answer, ...(withLoading ? { loading: false } : {}) } as Partial<ReportState>);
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
    fetchKpis: fill("kpis", "get_dashboard_kpis"),
    fetchInventory: fill("inventory", "get_inventory_valuation", {}, true),
    fetchAging: fill("aging", "get_ar_aging", {}, true),
    fetchSalesSummary: (fromDate, toDate) => {
      const args: Args = {};
      if (fromDate) args.fromDate = fromDate;
      if (toDate) args.toDate = toDate;
      return fill("salesSummary", "get_sales_summary", args, true)();
    },
    fetchMonthlyTrends: (months) => fill("monthlyTrends", "get_monthly_trends", { months: months ?? 12 })(),
    fetchLowStockParts: fill("lowStockParts", "get_low_stock_parts"),
  };
});
