// The chain page's lifecycle traces of single documents: pick a kind, find the document, and follow it
// from who asked for it to what it became, without leaving the chain page.
import { useEffect, useState, type ComponentType } from "react";
import { useInvoiceStore } from "../../../../sales/invoiceStore";
import { usePartStore } from "../../../../master_data/partStore";
import { usePurchaseOrderStore } from "../../../../purchasing/purchaseOrderStore";
import { useQuoteStore } from "../../../../sales/quoteStore";
import { useSalesOrderStore } from "../../../../sales/salesOrderStore";
import { useWorkOrderStore } from "../../../../production/workOrderStore";
import { PurchaseOrderTrace } from "./PurchaseOrderTrace";
import { QuoteTrace } from "./QuoteTrace";
import { SalesOrderTrace } from "./SalesOrderTrace";
import { TRACE_KINDS, traceEntries, type TraceKind, type TraceLists } from "./traceEntries";
import { WorkOrderTrace } from "./WorkOrderTrace";
import "./trace.css";

const TRACES: Record<TraceKind, ComponentType<{ id: string }>> = {
  so: SalesOrderTrace,
  po: PurchaseOrderTrace,
  wo: WorkOrderTrace,
  quote: QuoteTrace,
};

export function TraceTab() {
  const [kind, setKind] = useState<TraceKind>("so");
  const [search, setSearch] = useState("");
  const [chosen, setChosen] = useState<string | null>(null);
  const lists: TraceLists = {
    salesOrders: useSalesOrderStore((s) => s.orders),
    purchaseOrders: usePurchaseOrderStore((s) => s.pos),
    workOrders: useWorkOrderStore((s) => s.workOrders),
    quotes: useQuoteStore((s) => s.quotes),
  };
  // An empty list still loading reads as loading, not as no results.
  const loading: Record<TraceKind, boolean> = {
    so: useSalesOrderStore((s) => s.loading),
    po: usePurchaseOrderStore((s) => s.loading),
    wo: useWorkOrderStore((s) => s.loading),
    quote: useQuoteStore((s) => s.loading),
  };

  useEffect(() => {
    void useSalesOrderStore.getState().fetchOrders();
    void usePurchaseOrderStore.getState().fetchPos();
    void useWorkOrderStore.getState().fetchWorkOrders();
    void useQuoteStore.getState().fetchQuotes();
    void useInvoiceStore.getState().fetchInvoices();
    void usePartStore.getState().fetchParts();
  }, []);

  const pickKind = (next: TraceKind) => {
    if (next === kind) return;
    setKind(next);
    setSearch("");
    setChosen(null);
  };
  const entries = traceEntries(kind, lists, search);
  const title = TRACE_KINDS.find((k) => k.kind === kind)!.title;
  const Trace = TRACES[kind];

  return (
    <div className="trace" data-testid="trace-tab">
      <aside className="trace__picker">
        <div className="trace__kinds" role="group" aria-label="Document kind">
          {TRACE_KINDS.map((k) => (
            <button key={k.kind} type="button" className={k.kind === kind ? "btn btn-primary" : "btn"} aria-pressed={k.kind === kind} onClick={() => pickKind(k.kind)}>
              {k.label}
            </button>
          ))}
        </div>
        <input type="search" className="trace__search" aria-label="Search" placeholder="Search…" value={search} onChange={(e) => setSearch(e.target.value)} />
        <ul className="trace__entries" aria-label={TRACE_KINDS.find((k) => k.kind === kind)!.label}>
          {entries.map((e) => (
            <li key={e.id}>
              <button type="button" className="trace-entry" aria-pressed={e.id === chosen} data-testid="trace-entry" onClick={() => setChosen(e.id)}>
                <span className="trace-entry__head">
                  <span className="trace-entry__number mono">{e.number}</span>
                  <span className="trace-entry__status">{e.status}</span>
                </span>
                <span className="trace-entry__detail">{e.detail}</span>
              </button>
            </li>
          ))}
        </ul>
        {entries.length === 0 && <p className="trace-message">{loading[kind] ? "Loading..." : "No results."}</p>}
      </aside>
      <div className="trace__body">
        {chosen === null ? (
          <div className="trace__hint">
            <p>Select an entity on the left to trace its lifecycle</p>
            <p className="trace__hint-sub">Work orders show BOM + component parts. Quotes trace through to invoices.</p>
          </div>
        ) : (
          <>
            <h3 className="trace__title">{title} lifecycle trace</h3>
            <div className="trace__chain" data-testid="trace-chain">
              <Trace key={chosen} id={chosen} />
            </div>
          </>
        )}
      </div>
    </div>
  );
}
