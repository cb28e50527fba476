// The return authorisations for the RMA screen. Only fetchRmas writes the list; every other operation
// calls its one command and answers its result, and the screen and its dialogs reload what they show.
import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import type { AddRmaLine, CreateRma, Rma, RmaDetail } from "../sales/commands";

// Each operation but the list calls its one command and answers its result; the screen reloads what it shows.
export interface RmaState {
  rmas: Rma[];
  loading: boolean;
  error: string | null;
  fetchRmas(): Promise<void>;
  createRma(input: CreateRma): Promise<Rma>;
  /** Resolves to the new line's id. */
  addLine(input: AddRmaLine): Promise<string>;
  removeLine(lineId: string): Promise<null>;
  authorize(id: string): Promise<null>;
  receive(id: string): Promise<null>;
  close(id: string): Promise<null>;
  getDetail(id: string): Promise<RmaDetail>;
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
