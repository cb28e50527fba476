// The keys of the shell's global actions, as the browser names them, lower-cased ("g", "f1").
// Stored whole under "quorvalinde-hotkeys"; stored members are laid over the defaults.
import { create } from "zustand";

export const HOTKEYS_KEY = "quorvalinde-hotkeys";

export type HotkeyAction = "command_palette" | "new_record" | "open_help";

export const HOTKEY_LABELS: Readonly<Record<HotkeyAction, string>> = {
  command_palette: "Open Command Palette",
  new_record: "New Record (current view)",
  open_help: "Open Help",
};

export const DEFAULT_HOTKEYS: Readonly<Record<HotkeyAction, string>> = {
  command_palette: "g",
  new_record: "n",
  open_help: "f1",
};

export type HotkeyBindings = Record<HotkeyAction, string> & Record<string, string>;

export function loadBindings(): HotkeyBindings {
  try {
    const raw = localStorage.getItem(HOTKEYS_KEY);
    const stored: unknown = raw === null ? null : JSON.parse(raw);
    if (stored && typeof stored === "object" && !Array.isArray(stored)) return { ...DEFAULT_HOTKEYS, ...(stored as Record<string, string>) };
  } catch {
    // not JSON: the defaults
  }
  return { ...DEFAULT_HOTKEYS };
}

export interface HotkeyState {
  bindings: HotkeyBindings;
  setBinding(action: HotkeyAction, key: string): void;
  resetBindings(): void;
}

export const useHotkeyStore = create<HotkeyState>()((set, get) => ({
  bindings: loadBindings(),
  setBinding: (action, key) => {
    const bindings = { ...get().bindings, [action]: key };
    localStorage.setItem(HOTKEYS_KEY, JSON.stringify(bindings));
    set({ bindings });
  },
  resetBindings: () => {
    localStorage.removeItem(HOTKEYS_KEY);
    set({ bindings: { ...DEFAULT_HOTKEYS } });
  },
}));
