// The sales-order list with its search and status filter, and the open order's detail. The sales orders
// screen writes them through the record kit; opening one shows the sales orders view and hands its id and
// number to a running chain. A status change, a line added or removed reload both; a shipment or a
// generated invoice reopens the order only.
import { create } from "zustand";
import { invoke } from "../lib/bridge";
import type { CreateSalesOrder, LineItemInput, SalesOrderDetail, SalesOrderSummary } from "./commands";
import { recordKit, type ListMembers } from "../records/storePatterns";

export interface SalesOrderState extends ListMembers {
  orders: SalesOrderSummary[];
  selectedOrder: SalesOrderDetail | null;
  statusFilter: string;
  setSearch(search: string): void;
  /** Only sets the filter; the next fetchOrders uses it. */
  setStatusFilter(status: string): void;
  fetchOrders(): Promise<void>;
  selectOrder(id: string | null): Promise<void>;
  createOrder(input: CreateSalesOrder): Promise<string | undefined>;
  updateStatus(id: string, status: string): Promise<void>;
  addLine(orderId: string, line: LineItemInput): Promise<void>;
  removeLine(lineId: string): Promise<void>;
  /** Refreshes the open order only; the list shows the shipment after its next load. */
  shipLine(lineId: string, qty: number): Promise<void>;
  /** Resolves to the invoice's id; the open order is read again, so it shows its invoice. */
  generateInvoice(orderId: string, dueDate?: string | null): Promise<string | undefined>;
}

export const useSalesOrderStore = create<SalesOrderState>()((set, get) => {
  const kit = recordKit<SalesOrderState, SalesOrderDetail>(set, get, {
    listCommand: "list_sales_orders",
    listKey: "orders",
    selectedKey: "selectedOrder",
    detailCommand: "get_sales_order_detail",
    view: "sales_orders",
    context: (o) => ({ so_id: o.id, so_number: o.order_number }),
  });
  return {
    orders: [],
    selectedOrder: null,
    search: "",
    statusFilter: "",
    loading: false,
    error: null,
    setSearch: (search) => set({ search }),
    setStatusFilter: (statusFilter) => set({ statusFilter }),
    fetchOrders: kit.load,
    selectOrder: kit.open,
    createOrder: async (input) => {
      const answer = await kit.create("create_sales_order", input, (a) => ({ so_id: a.id, so_number: a.order_number }));
      return answer?.id;
    },
    updateStatus: async (id, status) => {
      await invoke("update_sales_order_status", { id, status });
      await kit.load();
      if (kit.selectedId() === id) await get().selectOrder(id);
    },
    addLine: async (orderId, line) => {
      await invoke("add_so_line", { orderId, line });
      await get().selectOrder(orderId);
      await kit.load();
    },
    removeLine: async (lineId) => {
      const openAtStart = kit.selectedId();
      await invoke("remove_so_line", { lineId });
      if (openAtStart) await get().selectOrder(openAtStart);
      await kit.load();
    },
    shipLine: async (lineId, qty) => {
      const openAtStart = kit.selectedId();
      await invoke("ship_so_line", { input: { line_id: lineId, qty } });
      if (openAtStart) await get().selectOrder(openAtStart);
    },
    generateInvoice: async (orderId, dueDate) => {
      const answer = await invoke("generate_invoice", dueDate ? { salesOrderId: orderId, dueDate } : { salesOrderId: orderId });
      if (kit.selectedId() === orderId) await get().selectOrder(orderId);
      return answer?.id;
    },
  };
});
