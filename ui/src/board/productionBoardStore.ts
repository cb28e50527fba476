// The event-sourced production board and its key figures, as the dashboard shows them. In memory only.
import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import type { CurrentKpis, ProductionBoard } from "../production/commands";

export interface ProductionBoardState {
  board: ProductionBoard | null;
  kpis: CurrentKpis | null;
  loading: boolean;
  error: string | null;
  fetchBoard(): Promise<void>;
  /** Leaves `loading` alone. */
  fetchKpis(): Promise<void>;
}

export const useProductionBoardStore = create<ProductionBoardState>()((set) => ({
  board: null,
  kpis: null,
  loading: false,
  error: null,
  fetchBoard: async () => {
    set({ loading: true, error: null });
    try {
      set({ board: await invoke("get_production_board", {}), loading: false });
    } catch (e) {
      set({ error: errorText(e), loading: false });
    }
  },
  fetchKpis: async () => {
    try {
      set({ kpis: await invoke("get_current_kpis", {}) });
    } catch (e) {
      set({ error: errorText(e) });
    }
  },
}));
