// The chain page's one-page overview of the whole business: every record list is loaded when the tab
// opens, and the figures are counted from what the record stores then hold.
import { useEffect, useState } from "react";
import { useBomStore } from "../../../../inventory/bomStore";
import { useCustomerStore } from "../../../../master_data/customerStore";
import { useInvoiceStore } from "../../../../sales/invoiceStore";
import { usePartStore } from "../../../../master_data/partStore";
import { usePurchaseOrderStore } from "../../../../purchasing/purchaseOrderStore";
import { useQuoteStore } from "../../../../sales/quoteStore";
import { useSalesOrderStore } from "../../../../sales/salesOrderStore";
import { useVendorStore } from "../../../../master_data/vendorStore";
import { useWorkOrderStore } from "../../../../production/workOrderStore";
import { PipelineView } from "../../../../exchange/reports/PipelineDiagram";
import { flowFigures, type FlowLists } from "./flowFigures";

const STORES = [
  useVendorStore,
  usePurchaseOrderStore,
  usePartStore,
  useBomStore,
  useWorkOrderStore,
  useCustomerStore,
  useQuoteStore,
  useSalesOrderStore,
  useInvoiceStore,
] as const;

function loadAll(): Promise<unknown> {
  return Promise.all([
    useVendorStore.getState().fetchVendors(),
    usePurchaseOrderStore.getState().fetchPos(),
    usePartStore.getState().fetchParts(),
    useBomStore.getState().fetchBoms(),
    useWorkOrderStore.getState().fetchWorkOrders(),
    useCustomerStore.getState().fetchCustomers(),
    useQuoteStore.getState().fetchQuotes(),
    useSalesOrderStore.getState().fetchOrders(),
    useInvoiceStore.getState().fetchInvoices(),
  ]);
}

export function FlowTab() {
  const [loaded, setLoaded] = useState(false);
  const lists: FlowLists = {
    vendors: useVendorStore((s) => s.vendors),
    purchaseOrders: usePurchaseOrderStore((s) => s.pos),
    parts: usePartStore((s) => s.parts),
    boms: useBomStore((s) => s.boms),
    workOrders: useWorkOrderStore((s) => s.workOrders),
    customers: useCustomerStore((s) => s.customers),
    quotes: useQuoteStore((s) => s.quotes),
    salesOrders: useSalesOrderStore((s) => s.orders),
    invoices: useInvoiceStore((s) => s.invoices),
  };
  const [errors, setErrors] = useState<string[]>([]);
  useEffect(() => {
    let live = true;
    // The stores' loads never reject: a failed one keeps its old list and says why in its `error`.
    void loadAll().then(() => {
      if (!live) return;
      setErrors([...new Set(STORES.map((s) => s.getState().error).filter((e): e is string => !!e))]);
      setLoaded(true);
    });
    return () => {
      live = false;
    };
  }, []);
  if (!loaded) return <p className="dash-empty">Loading...</p>;
  return (
    <div className="flow-tab" data-testid="flow-tab">
      {errors.map((e) => (
        <p key={e} className="dash-tone--red" role="alert">
          {e}
        </p>
      ))}
      <PipelineView figures={flowFigures(lists)} />
    </div>
  );
}
