// The recurring-invoice templates for their screen. fetchRecurring writes the list; creating, deleting or
// toggling a template and generating the due invoices (once per request key) each load it again.
import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import { invokeWithRequestKey } from "../lib/requestKey";
import type { CreateRecurringInvoice, RecurringInvoice } from "../sales/commands";

export interface RecurringInvoiceState {
  recurring: RecurringInvoice[];
  loading: boolean;
  error: string | null;
  fetchRecurring(): Promise<void>;
  /** Resolves to the new template's id. */
  createRecurring(input: CreateRecurringInvoice): Promise<string>;
  deleteRecurring(id: string): Promise<void>;
  /** Resolves to whether the template is enabled now. */
  toggleRecurring(id: string): Promise<boolean>;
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
    generateDue: async () => thenLoad(invokeWithRequestKey("generate_due_invoices")),
  };
});
