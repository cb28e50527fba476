// Short notices that fade by themselves. At most five are shown; each one's timer removes it after its
// time, even when it was dropped earlier by overflow or closed by hand.
import { create } from "zustand";
import { newUuidV4 } from "../lib/uuid";

export type ToastKind = "success" | "error" | "warning" | "info";

export interface Toast {
  id: string;
  message: string;
  type: ToastKind;
}

export const MAX_TOASTS = 5;
export const DEFAULT_TOAST_MS = 4000;

export interface ToastState {
  toasts: Toast[];
  add(message: string, type?: ToastKind, duration?: number): void;
  remove(id: string): void;
}

export const useToastStore = create<ToastState>()((set, get) => ({
  toasts: [],
  add: (message, type = "success", duration = DEFAULT_TOAST_MS) => {
    const id = newUuidV4();
    set({ toasts: [...get().toasts.slice(-(MAX_TOASTS - 1)), { id, message, type }] });
    setTimeout(() => get().remove(id), duration);
  },
  remove: (id) => {
    const toasts = get().toasts;
    if (toasts.some((t) => t.id === id)) set({ toasts: toasts.filter((t) => t.id !== id) });
  },
}));

const kind = (type: ToastKind) => (message: string, duration?: number) => useToastStore.getState().add(message, type, duration);

/** What screens call: toast.success("Saved"), toast.error("Export failed: " + message), ... */
export const toast = {
  success: kind("success"),
  error: kind("error"),
  warning: kind("warning"),
  info: kind("info"),
};
