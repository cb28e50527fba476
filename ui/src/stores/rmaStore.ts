import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import type { JsonRecord } from "./patterns";

// Each operation but the list calls its one command and answers its result; the screen reloads what it shows.
export interface RmaState {
  rmas: JsonRecord[];
  loading: boolean;
  error: string | null;
  fetchRmas(): Promise<void>;
  createRma(input: JsonRecord): Promise<JsonRecord>;
  addLine(input: JsonRecord): Promise<unknown>;
  removeLine(lineId: string): Promise<unknown>;
  authorize(id: string): Promise<unknown>;
  receive(id: string): Promise<unknown>;
  close(id: string): Promise<unknown>;
  getDetail(id: string): Promise<JsonRecord>;
}

export const useRmaStore = create<RmaState>()((set) => ({
  rmas: [],
  loading: false,
  error: null,
  fetchRmas: async () => {
    set({ loading: true, error: null });
    try {
      set({ rmas: await invoke("list_rmas"), loading: false });
    } catch (e) {
      set({ error: errorText(e), loading: false });
    }
  },
  createRma: (input) => invoke("create_rma", { input }),
  addLine: (input) => invoke("add_rma_line", { input }),
  removeLine: (lineId) => invoke("remove_rma_line", { lineId }),
  authorize: (id) => invoke("authorize_rma", { id }),
  receive: (id) => invoke("receive_rma", { id }),
  close: (id) => invoke("close_rma", { id }),
  getDetail: (id) => invoke("get_rma_detail", { id }),
}));
