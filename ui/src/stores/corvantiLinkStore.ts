// The chain store, as far as the record stores need it: while a chain runs, the records opened or
// created along the way are handed to it as named values (its context); otherwise they are ignored.
// The chain feature itself (recording, runs, storage, syncing) grows this store.
import { create } from "zustand";
import type { ViewId } from "../shell/views";

export type ChainContext = Record<string, unknown>;

export type RecordedStep =
  | { type: "navigate"; view: ViewId; entityId?: string; label: string }
  | { type: "action"; actionText: string; view: ViewId; label: string };

export interface CorvantiLinkState {
  /** The context of the chain that is running; null while none runs. */
  runContext: ChainContext | null;
  recording: { active: boolean; steps: RecordedStep[] };
  setChainContext(values: ChainContext): void;
  recordStep(step: RecordedStep): void;
}

export const useCorvantiLinkStore = create<CorvantiLinkState>()((set, get) => ({
  runContext: null,
  recording: { active: false, steps: [] },
  setChainContext: (values) => {
    const context = get().runContext;
    if (context) set({ runContext: { ...context, ...values } });
  },
  recordStep: (step) => {
    const recording = get().recording;
    if (recording.active) set({ recording: { ...recording, steps: [...recording.steps, step] } });
  },
}));
