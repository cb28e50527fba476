// The one right-click menu of the page: where it was asked for and what it offers.
import { create } from "zustand";

export interface MenuItem {
  label: string;
  action: () => void;
  /** Drawn in the red accent. */
  destructive?: boolean;
  /** Opens a new group: drawn below a rule. */
  divider?: boolean;
}

export interface ContextMenuState {
  visible: boolean;
  x: number;
  y: number;
  items: MenuItem[];
  /** Shows the entries at the pointer position (window coordinates), replacing any menu shown. */
  show(x: number, y: number, items: MenuItem[]): void;
  hide(): void;
}

export const useContextMenuStore = create<ContextMenuState>()((set) => ({
  visible: false,
  x: 0,
  y: 0,
  items: [],
  show: (x, y, items) => set({ visible: true, x, y, items }),
  hide: () => set({ visible: false }),
}));
