import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import { invokeWithRequestKey } from "../lib/requestKey";
import type { JsonRecord } from "./patterns";

export interface RecurringInvoiceState {
  recurring: JsonRecord[];
  loading: boolean;
  error: string | null;
  fetchRecurring(): Promise<void>;
  createRecurring(input: JsonRecord): Promise<unknown>;
  deleteRecurring(id: string): Promise<void>;
  toggleRecurring(id: string): Promise<unknown>;
  /** Generates the invoices of every due template, once per request key; answers how many were made. */
  generateDue(): Promise<number>;
}

export const useRecurringInvoiceStore = create<RecurringInvoiceState>()((set, get) => {
  const thenLoad = async <T,>(answer: Promise<T>) => {
    const result = await answer;
    await get().fetchRecurring();
    return result;
  };
  return {
    recurring: [],
    loading: false,
    error: null,
    fetchRecurring: async () => {
      set({ loading: true, error: null });
      try {
        set({ recurring: await invoke("list_recurring_invoices"), loading: false });
      } catch (e) {
        set({ error: errorText(e), loading: false });
      }
    },
    createRecurring: (input) => thenLoad(invoke("create_recurring_invoice", { input })),
    deleteRecurring: async (id) => {
      await thenLoad(invoke("delete_recurring_invoice", { id }));
    },
    toggleRecurring: (id) => thenLoad(invoke("toggle_recurring_invoice", { id })),
    generateDue: async () => Number(await thenLoad(invokeWithRequestKey("generate_due_invoices", {}))),
  };
});
