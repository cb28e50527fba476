// The workflow demo's state: which step is shown, how far the tour has run, the last step's log and the
// records created so far. It lives in the page only; what the tour changed is also written to its journal,
// so that a tour a reload cuts short is undone at the next start.
import { create } from "zustand";
import { errorText, invoke } from "../../lib/bridge";
import { useBomStore } from "../../inventory/bomStore";
import { useCustomerStore } from "../../master_data/customerStore";
import { useErpStore } from "../../stores/erpStore";
import { useInvoiceStore } from "../../sales/invoiceStore";
import { usePartStore } from "../../master_data/partStore";
import { usePurchaseOrderStore } from "../../purchasing/purchaseOrderStore";
import { useQuoteStore } from "../../sales/quoteStore";
import { useSalesOrderStore } from "../../sales/salesOrderStore";
import { toast } from "../../stores/toastStore";
import { useTourStore } from "../../stores/tourStore";
import { useVendorStore } from "../../master_data/vendorStore";
import { useWorkOrderStore } from "../../production/workOrderStore";
import type { ViewId } from "../../lib/views";
import { useCompanyStore } from "../../master_data/companyStore";
import { refreshDashboard } from "../../exchange/dashboard/dashboardFigures";
import { cleanupInput, companyRestore, DEMO_STEPS, type DemoContext } from "./demoSteps";
import { clearDemoJournal, openDemoJournal } from "./demoJournal";

export const DEMO_STEP_COUNT = DEMO_STEPS.length;

export interface DemoTourState {
  active: boolean;
  current: number;
  executed: number;
  log: string[];
  highlightId: string | null;
  running: boolean;
  error: string | null;
  _ctx: DemoContext;
  start(): void;
  next(): Promise<void>;
  back(): void;
  stop(): Promise<void>;
}

const START = { active: false, current: 0, executed: 0, log: [], highlightId: null, running: false, error: null, _ctx: {} };

// The list each view shows, reloaded after a step created a record in it.
const RELOADS: Partial<Record<ViewId, () => Promise<void>>> = {
  vendors: () => useVendorStore.getState().fetchVendors(),
  customers: () => useCustomerStore.getState().fetchCustomers(),
  parts: () => usePartStore.getState().fetchParts(),
  boms: () => useBomStore.getState().fetchBoms(),
  purchasing: () => usePurchaseOrderStore.getState().fetchPos(),
  quotes: () => useQuoteStore.getState().fetchQuotes(),
  sales_orders: () => useSalesOrderStore.getState().fetchOrders(),
  invoices: () => useInvoiceStore.getState().fetchInvoices(),
  work_orders: () => useWorkOrderStore.getState().fetchWorkOrders(),
};

// Every list the tour may have added to, in the order the clean-up reloads them.
const RELOAD_ORDER: ViewId[] = ["vendors", "customers", "parts", "boms", "purchasing", "quotes", "sales_orders", "invoices", "work_orders"];

async function quietly(work: (() => Promise<void>) | undefined) {
  try {
    await work?.();
  } catch {
    // A list that cannot be reloaded keeps what it showed; the tour goes on.
  }
}

/** Reloads every list, the company and the dashboard figures the tour may have changed. */
export async function reloadTouchedLists(): Promise<void> {
  for (const view of RELOAD_ORDER) await quietly(RELOADS[view]);
  await quietly(() => useCompanyStore.getState().fetchCompany());
  refreshDashboard();
}

export const useDemoTourStore = create<DemoTourState>()((set, get) => ({
  ...START,
  start: () => {
    openDemoJournal();
    set({ ...START, active: true });
  },

  next: async () => {
    const { current, executed, running, _ctx } = get();
    const target = current + 1;
    if (running || target > DEMO_STEP_COUNT) return;
    const step = DEMO_STEPS[target - 1];
    if (target <= executed) {
      useErpStore.getState().setView(step.view);
      set({ current: target, log: [] });
      return;
    }
    set({ running: true, error: null });
    try {
      const result = await step.execute(_ctx);
      useErpStore.getState().setView(step.view);
      await quietly(RELOADS[step.view]);
      set({
        current: target,
        executed: target,
        log: result.log,
        highlightId: result.highlightId ?? null,
        _ctx: result.ctx,
        running: false,
      });
    } catch (e) {
      set({ running: false, error: errorText(e) });
    }
  },

  back: () => {
    const { current } = get();
    if (current === 0) return;
    const to = current - 1;
    if (to >= 1) useErpStore.getState().setView(DEMO_STEPS[to - 1].view);
    set({ current: to, log: [], highlightId: null, error: null });
  },

  stop: async () => {
    const ctx = get()._ctx;
    try {
      await invoke("cleanup_demo", { input: cleanupInput(ctx) });
    } catch (e) {
      // The tour ends either way; what could not be cleared stays in the lists, and the user is told why.
      toast.error("Demo clean-up failed: " + errorText(e));
    }
    const company = companyRestore(ctx);
    if (company) {
      try {
        await invoke("update_company", { input: company });
      } catch (e) {
        toast.error("Company details could not be restored: " + errorText(e));
      }
    }
    clearDemoJournal();
    await reloadTouchedLists();
    set({ ...START });
  },
}));

// The screens below the shell start the tour and watch it through the tour store.
useTourStore.setState({ start: () => useDemoTourStore.getState().start() });
useDemoTourStore.subscribe((s) => {
  if (useTourStore.getState().active !== s.active) useTourStore.setState({ active: s.active });
});
