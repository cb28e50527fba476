// The stock movements the adjustment history shows, of one part or of every part. Only fetchAdjustments
// writes the list, when the history opens or its part changes. createAdjustment records a movement and
// reloads nothing here: the adjust dialog then loads the parts list again for the new quantity on hand.
import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import { invokeWithRequestKey } from "../lib/requestKey";
import type { Adjustment, AdjustmentInput } from "../purchasing/commands";

export interface AdjustmentState {
  adjustments: Adjustment[];
  loading: boolean;
  error: string | null;
  /** The stock movements of one part, or of all parts without one; a failure keeps the old list. */
  fetchAdjustments(partId?: string | null): Promise<void>;
  /** Records a movement exactly once per request key; rejects with the back end's message. */
  createAdjustment(input: AdjustmentInput): Promise<void>;
}

export const useAdjustmentStore = create<AdjustmentState>()((set) => ({
  adjustments: [],
  loading: false,
  error: null,
  fetchAdjustments: async (partId) => {
    set({ loading: true, error: null });
    try {
      const adjustments = await invoke("list_adjustments", { partId: partId ?? null });
      set({ adjustments, loading: false });
    } catch (e) {
      set({ error: errorText(e), loading: false });
    }
  },
  createAdjustment: async (input) => {
    await invokeWithRequestKey("create_adjustment", { input });
  },
}));
