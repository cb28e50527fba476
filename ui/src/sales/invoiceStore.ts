// The invoice list with its search and the open invoice's detail. The invoices screen writes them through
// the record kit; opening one shows the invoices view and hands its id and number to a running chain. An
// update, a payment or a credit (money once per request key) loads the list again and reopens the invoice
// when it is the open one.
import { create } from "zustand";
import { invokeWithRequestKey } from "../lib/requestKey";
import type { InvoiceDetail, InvoiceSummary, UpdateInvoice } from "./commands";
import { recordKit, type ListMembers } from "../records/storePatterns";

export interface InvoiceState extends ListMembers {
  invoices: InvoiceSummary[];
  selectedInvoice: InvoiceDetail | null;
  setSearch(search: string): void;
  fetchInvoices(): Promise<void>;
  selectInvoice(id: string | null): Promise<void>;
  /** Reads the selected invoice again, staying where the page is. */
  rereadInvoice(): Promise<void>;
  updateInvoice(input: UpdateInvoice): Promise<void>;
  /** Resolves to the invoice's balance due after the payment. */
  recordPayment(invoiceId: string, amount: number): Promise<number>;
  /** Resolves to the invoice's balance due after the credit. */
  applyCredit(customerId: string, invoiceId: string, amount: number): Promise<number>;
}

export const useInvoiceStore = create<InvoiceState>()((set, get) => {
  const kit = recordKit<InvoiceState, InvoiceDetail>(set, get, {
    listCommand: "list_invoices",
    listKey: "invoices",
    selectedKey: "selectedInvoice",
    detailCommand: "get_invoice_detail",
    view: "invoices",
    context: (i) => ({ invoice_id: i.id, invoice_number: i.invoice_number }),
  });
  // Money moves once per request key; then the list and the open invoice show the new balance.
  const settle = async (invoiceId: string, call: Promise<number>) => {
    const answer = await call;
    await kit.load();
    if (kit.selectedId() === invoiceId) await get().selectInvoice(invoiceId);
    return answer;
  };
  return {
    invoices: [],
    selectedInvoice: null,
    search: "",
    loading: false,
    error: null,
    setSearch: (search) => set({ search }),
    fetchInvoices: kit.load,
    selectInvoice: kit.open,
    rereadInvoice: kit.reread,
    updateInvoice: (input) => kit.change("update_invoice", input, (id) => get().selectInvoice(id)),
    recordPayment: (invoiceId, amount) => settle(invoiceId, invokeWithRequestKey("record_payment", { invoiceId, amount })),
    applyCredit: (customerId, invoiceId, amount) =>
      settle(invoiceId, invokeWithRequestKey("apply_credit", { customerId, invoiceId, amount })),
  };
});
