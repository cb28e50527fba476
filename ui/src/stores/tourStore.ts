// The demo tour as the screens below the shell see it: whether it runs, and how to start it. The tour itself sits
// in the shell (it walks every domain), so it fills this store in: `start` when the frame loads, `active` as it runs.
import { create } from "zustand";

interface TourState {
  active: boolean;
  start(): void;
}

export const useTourStore = create<TourState>()(() => ({ active: false, start: () => {} }));
