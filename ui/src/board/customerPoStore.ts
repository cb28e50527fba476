// Customer purchase orders of the production board (view "orders"): the list with its status filter and
// the open order with its lines. The orders view writes them; setting the filter loads the list at once,
// creating an order loads it again, and moving or completing a line reopens the open order.
import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import type { HistoryEntry, PoDetail, PoSummary } from "../production/commands";

export interface CustomerPoState {
  orders: PoSummary[];
  selectedOrderId: string | null;
  selectedOrder: PoDetail | null;
  statusFilter: string | null;
  loading: boolean;
  error: string | null;
  fetchOrders(): Promise<void>;
  /** Sets the filter and loads at once. */
  setStatusFilter(status: string | null): void;
  selectOrder(id: string | null): Promise<void>;
  /** Resolves to the new order's id. */
  createPo(poNumber: string, total: number, entryDate: string): Promise<string>;
  moveLine(lineId: string, station: string, movedBy: string): Promise<void>;
  completeLine(lineId: string): Promise<void>;
  getLineHistory(lineId: string): Promise<HistoryEntry[]>;
}

export const useCustomerPoStore = create<CustomerPoState>()((set, get) => {
  const reopen = async () => {
    const id = get().selectedOrderId;
    if (id) await get().selectOrder(id);
  };
  return {
    orders: [],
    selectedOrderId: null,
    selectedOrder: null,
    statusFilter: null,
    loading: false,
    error: null,
    fetchOrders: async () => {
      set({ loading: true, error: null });
      try {
        // The filter is always sent; null lists every order.
        const orders = await invoke("list_pos", { statusFilter: get().statusFilter || null });
        set({ orders, loading: false });
      } catch (e) {
        set({ error: errorText(e), loading: false });
      }
    },
    setStatusFilter: (statusFilter) => {
      set({ statusFilter });
      void get().fetchOrders();
    },
    selectOrder: async (id) => {
      if (!id) {
        set({ selectedOrderId: null, selectedOrder: null });
        return;
      }
      set({ selectedOrderId: id, loading: true });
      try {
        const selectedOrder = await invoke("get_po_detail", { poId: id });
        set({ selectedOrder, loading: false });
      } catch (e) {
        set({ error: errorText(e), loading: false });
      }
    },
    createPo: async (poNumber, total, entryDate) => {
      const answer = await invoke("create_po", { request: { po_number: poNumber, total, entry_date: entryDate } });
      await get().fetchOrders();
      return answer;
    },
    moveLine: async (lineId, station, movedBy) => {
      await invoke("move_order_line", { request: { line_id: lineId, to_station: station, moved_by: movedBy } });
      await reopen();
    },
    completeLine: async (lineId) => {
      await invoke("complete_order_line", { lineId });
      await reopen();
    },
    getLineHistory: (lineId) => invoke("get_order_line_history", { lineId }),
  };
});
