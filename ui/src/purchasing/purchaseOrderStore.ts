// Purchase orders to vendors: the list with its search and status filter, for the purchasing screen. The
// list is written by fetchPos and loaded again after every order is created, sent, received (whole or by
// lines), cancelled or made by the reorder run; an order's detail is fetched on demand and not kept.
import { create } from "zustand";
import { invoke } from "../lib/bridge";
import { invokeWithRequestKey } from "../lib/requestKey";
import { recordKit, type ListMembers } from "../records/storePatterns";
import type { CommandName } from "../lib/commands";
import type { CreatedPo, NativePoDetail, NativePoInput, NativePoListRow, ReceivePoLine } from "./commands";

export interface PurchaseOrderState extends ListMembers {
  pos: NativePoListRow[];
  statusFilter: string;
  setSearch(search: string): void;
  setStatusFilter(status: string): void;
  fetchPos(): Promise<void>;
  createPo(input: NativePoInput): Promise<CreatedPo>;
  sendPo(id: string): Promise<void>;
  receivePo(id: string): Promise<void>;
  cancelPo(id: string): Promise<void>;
  receivePoLines(id: string, lines: ReceivePoLine[]): Promise<void>;
  getPoDetail(id: string): Promise<NativePoDetail>;
  /** Resolves with how many orders the run made. */
  createReorderPos(): Promise<number>;
}

export const usePurchaseOrderStore = create<PurchaseOrderState>()((set, get) => {
  const kit = recordKit<PurchaseOrderState>(set, get, { listCommand: "list_native_pos", listKey: "pos" });
  const byPoId = (command: CommandName) => async (poId: string) => {
    await kit.thenLoad(command, { poId });
  };
  return {
    pos: [],
    search: "",
    statusFilter: "",
    loading: false,
    error: null,
    setSearch: (search) => set({ search }),
    setStatusFilter: (statusFilter) => set({ statusFilter }),
    fetchPos: kit.load,
    createPo: (input) => kit.create("create_native_po", input, (a) => ({ po_id: a.id, po_number: a.po_number })),
    sendPo: byPoId("send_native_po"),
    receivePo: byPoId("receive_native_po"),
    cancelPo: byPoId("cancel_native_po"),
    receivePoLines: async (poId, lines) => {
      await invokeWithRequestKey("receive_native_po_lines", { poId, lines });
      await kit.load();
    },
    getPoDetail: (id) => invoke("get_native_po_detail", { id }),
    createReorderPos: async () => {
      const made = await invoke("create_reorder_pos");
      await kit.load();
      return made;
    },
  };
});
