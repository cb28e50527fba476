// Vendor bills and the accounts-payable aging, for the vendor bills screen and the reports' aging panel.
//
// The bill table shows one page, the newest 200 bills. The summary figures are counted over every open bill
// (a second list call without a page limit), so they stay right however many bills there are.
import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import { utcToday } from "../lib/clock";
import { invokeWithRequestKey } from "../lib/requestKey";
import type { AgingBucket } from "../ledger/commands";
import { ALL_BILLS } from "../master_data/vendors/vendorBills";
import type { CreatedBill, NewVendorBill, VendorBill } from "../purchasing/commands";

export interface BillSummary {
  /** Σ balance_due of the open bills. */
  outstanding: number;
  openCount: number;
  /** Open bills with a due date before today. */
  overdueCount: number;
}

export function isOverdue(bill: Pick<VendorBill, "status" | "due_date">, today: string): boolean {
  return bill.status === "open" && !!bill.due_date && bill.due_date < today;
}

export function billSummary(bills: VendorBill[], today: string): BillSummary {
  const open = bills.filter((b) => b.status === "open");
  return {
    outstanding: open.reduce((sum, b) => sum + b.balance_due, 0),
    openCount: open.length,
    overdueCount: open.filter((b) => isOverdue(b, today)).length,
  };
}

const EMPTY_SUMMARY: BillSummary = { outstanding: 0, openCount: 0, overdueCount: 0 };

export interface VendorBillState {
  bills: VendorBill[];
  summary: BillSummary;
  apAging: AgingBucket[];
  loading: boolean;
  error: string | null;
  fetchBills(): Promise<void>;
  fetchApAging(): Promise<void>;
  /** Resolves with the new bill's id; rejects with the back end's message. */
  createBill(input: NewVendorBill): Promise<CreatedBill>;
  /** Resolves with the balance left; rejects with the back end's message. */
  recordPayment(billId: string, amount: number, paymentDate: string): Promise<number>;
  /** Rejects with the back end's message (a payment still standing, a locked month), which the screen shows. */
  voidBill(id: string): Promise<void>;
}

export const useVendorBillStore = create<VendorBillState>()((set, get) => ({
  bills: [],
  summary: EMPTY_SUMMARY,
  apAging: [],
  loading: false,
  error: null,

  fetchBills: async () => {
    set({ loading: true, error: null });
    try {
      const [bills, open] = await Promise.all([
        invoke("list_vendor_bills", { vendorId: null, statusFilter: null, offset: null, limit: null }),
        invoke("list_vendor_bills", { statusFilter: "open", limit: ALL_BILLS }),
      ]);
      set({ bills, summary: billSummary(open, utcToday()), loading: false });
    } catch (e) {
      set({ error: errorText(e), loading: false });
    }
  },

  fetchApAging: async () => {
    try {
      set({ apAging: await invoke("get_ap_aging") });
    } catch {
      // The aging panel keeps its last figures.
    }
  },

  createBill: async (input) => {
    const made = await invoke("create_vendor_bill", { input });
    await get().fetchBills();
    return made;
  },

  recordPayment: async (billId, amount, paymentDate) => {
    const left = await invokeWithRequestKey("record_bill_payment", {
      input: { bill_id: billId, amount, payment_date: paymentDate, note: null },
    });
    await get().fetchBills();
    return left;
  },

  voidBill: async (id) => {
    await invoke("void_vendor_bill_with_reversal", { id });
    await get().fetchBills();
  },
}));
