// The command palette: one box over every main view, the most relevant live records (recent sales orders,
// unpaid invoices, open quotes, customers, parts) and two one-step actions (invoice an open order,
// convert a quote). Opened and closed with the palette key (G unless rebound). Typing filters by a
// subsequence match, ↑ and ↓ move, Enter runs the chosen entry, Escape closes. Its query, selection and
// live records last as long as the page; each opening empties the query and reloads the records.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { invoke } from "../lib/bridge";
import { localDate } from "../lib/clock";
import { formatWholeDollars } from "../lib/format";
import { useAuthSessionStore } from "../access/authSessionStore";
import { useConnectionStore } from "../stores/connectionStore";
import { useErpStore } from "../stores/erpStore";
import type { InvoiceSummary, QuoteSummary, SalesOrderSummary } from "../sales/commands";
import type { CustomerListItem, PartListItem } from "../master_data/commands";
import { Backdrop } from "../kit/dialogs";
import { PALETTE_VIEWS, type PaletteView, type ViewId } from "../lib/views";

export interface PaletteEntry {
  id: string;
  label: string;
  subtitle?: string;
  category: string;
  keywords?: string;
  badge?: string;
  badgeColor?: string;
  onSelect(): void | Promise<void>;
}

/** The navigation entries: favourites first, then the others, both in the palette's order. Views for
 *  administrators are left out only in the multi-user mode for a user who is not "admin". */
export function navigationEntries(favorites: readonly string[], role: string | null, mode: string, close: () => void): PaletteEntry[] {
  const allowed = PALETTE_VIEWS.filter((v) => !v.adminOnly || role === "admin" || mode !== "multi");
  const entry = (v: PaletteView, category: string): PaletteEntry => ({
    id: `nav-${v.id}`,
    label: v.label,
    category,
    ...(v.keywords ? { keywords: v.keywords } : {}),
    onSelect: () => {
      useErpStore.getState().setView(v.id);
      close();
    },
  });
  return [
    ...allowed.filter((v) => favorites.includes(v.id)).map((v) => entry(v, "★ Favorites")),
    ...allowed.filter((v) => !favorites.includes(v.id)).map((v) => entry(v, "Go to")),
  ];
}

/** Whether every character of the query turns up in the entry's text in order (spaces included). */
export function matchesQuery(entry: PaletteEntry, query: string): boolean {
  if (query === "") return true;
  const hay = `${entry.label} ${entry.category} ${entry.subtitle ?? ""} ${entry.keywords ?? ""}`.toLowerCase();
  let from = 0;
  for (const ch of query.toLowerCase()) {
    const found = hay.indexOf(ch, from);
    if (found === -1) return false;
    from = found + ch.length;
  }
  return true;
}

/** The row selected when the query changes: the first one, unless that is an action and a record further
 *  down carries the query as typed in its label or keywords (typing "inv-1002" picks invoice INV-1002,
 *  not an action whose words merely contain those letters in order). */
export function firstChoice(shown: readonly PaletteEntry[], query: string): number {
  const typed = query.trim().toLowerCase();
  if (typed === "" || shown[0]?.category !== "Action") return 0;
  const record = shown.findIndex(
    (e) => e.category !== "Action" && `${e.label} ${e.keywords ?? ""}`.toLowerCase().includes(typed),
  );
  return record === -1 ? 0 : record;
}

/** The due date of an invoice made from the palette: thirty days after today, in the local calendar. */
export function paletteDueDate(now: Date = new Date()): string {
  return localDate(new Date(now.getFullYear(), now.getMonth(), now.getDate() + 30));
}

/** A listed order, with the number of its invoice that is not void (null while it has none) for an open one. */
export type PaletteOrder = SalesOrderSummary & { invoice_number: string | null };

export interface LiveLists {
  salesOrders: PaletteOrder[];
  invoices: InvoiceSummary[];
  quotes: QuoteSummary[];
  customers: CustomerListItem[];
  parts: PartListItem[];
}


/** How many sales orders the palette lists. */
const PALETTE_ORDERS = 10;

const SO_BADGE: Record<string, string> = { open: "var(--hv-c-accent-text)", shipped: "var(--hv-c-ok-text)" };

/** The live record entries in their order: sales orders (each open one without an invoice followed by its
 *  invoice action), unpaid invoices, open and draft quotes (each followed by its conversion), customers, parts. */
export function liveEntries(lists: LiveLists, close: () => void): PaletteEntry[] {
  const go = (view: ViewId) => () => {
    useErpStore.getState().setView(view);
    close();
  };
  const out: PaletteEntry[] = [];
  for (const so of lists.salesOrders.slice(0, PALETTE_ORDERS)) {
    const number = so.order_number;
    const subtitle = `${so.customer_name} · ${formatWholeDollars(so.total)}`;
    const status = so.status;
    out.push({
      id: `so-${so.id}`,
      label: number,
      subtitle,
      category: "Sales Order",
      keywords: `${number} ${so.customer_name}`,
      badge: status,
      badgeColor: SO_BADGE[status] ?? "var(--hv-c-muted-text)",
      onSelect: go("sales_orders"),
    });
    if (status === "open" && so.invoice_number === null)
      out.push({
        id: `so-invoice-${so.id}`,
        label: `Generate Invoice → ${number}`,
        subtitle,
        category: "Action",
        keywords: `${number} ${so.customer_name} invoice create`,
        onSelect: async () => {
          await invoke("generate_invoice", { salesOrderId: so.id, dueDate: paletteDueDate() });
          go("invoices")();
        },
      });
  }
  for (const inv of lists.invoices.filter((i) => i.balance_due > 0).slice(0, 8)) {
    const number = inv.invoice_number;
    const status = inv.status;
    out.push({
      id: `inv-${inv.id}`,
      label: number,
      subtitle: `${inv.customer_name} · ${formatWholeDollars(inv.balance_due)} due`,
      category: "Invoice",
      keywords: `${number} ${inv.customer_name} unpaid`,
      badge: status,
      badgeColor: status === "overdue" ? "var(--hv-c-err-text)" : "var(--hv-c-warn-text)",
      onSelect: go("invoices"),
    });
  }
  for (const q of lists.quotes.filter((q) => q.status === "draft" || q.status === "open").slice(0, 6)) {
    const number = q.quote_number;
    const subtitle = `${q.customer_name} · ${formatWholeDollars(q.total)}`;
    out.push({
      id: `quote-${q.id}`,
      label: number,
      subtitle,
      category: "Quote",
      keywords: `${number} ${q.customer_name}`,
      badge: q.status,
      badgeColor: "var(--hv-c-muted-text)",
      onSelect: go("quotes"),
    });
    out.push({
      id: `quote-convert-${q.id}`,
      label: `Convert to Sales Order → ${number}`,
      subtitle,
      category: "Action",
      keywords: `${number} ${q.customer_name} convert order`,
      onSelect: async () => {
        await invoke("convert_quote_to_order", { quoteId: q.id });
        go("sales_orders")();
      },
    });
  }
  for (const c of lists.customers.slice(0, 8))
    out.push({
      id: `cust-${c.id}`,
      label: `${c.customer_number} — ${c.name}`,
      category: "Customer",
      keywords: `${c.customer_number} ${c.name}`,
      onSelect: go("customers"),
    });
  for (const p of lists.parts.slice(0, 6)) {
    const out_ = p.qoh <= 0;
    const description = p.description ?? "";
    const subtitle = out_ ? (description ? `${description} · out of stock` : "out of stock") : description;
    out.push({
      id: `part-${p.id}`,
      label: p.part_number,
      ...(subtitle ? { subtitle } : {}),
      category: "Part",
      keywords: `${p.part_number} ${description}`,
      ...(out_ ? { badge: "out of stock", badgeColor: "var(--hv-c-err-text)" } : {}),
      onSelect: go("parts"),
    });
  }
  return out;
}

/** A list, or an empty one when its command fails. */
const orEmpty = <R,>(rows: Promise<R[]>): Promise<R[]> => rows.then(
  (list) => (Array.isArray(list) ? list : []),
  () => [],
);

/** The palette's orders, each open one with its invoice as its detail names it: an open order that has one is
 *  offered no Generate Invoice. A detail that cannot be read leaves the order offered, as before. */
async function withInvoices(orders: SalesOrderSummary[]): Promise<PaletteOrder[]> {
  const shown = orders.slice(0, PALETTE_ORDERS);
  return Promise.all(
    shown.map(async (so) => {
      if (so.status !== "open") return { ...so, invoice_number: null };
      const detail = await invoke("get_sales_order_detail", { id: so.id }).catch(() => null);
      return { ...so, invoice_number: detail?.invoice_number ?? null };
    }),
  );
}

/** The five lists, asked for at once; a list whose command fails counts as empty. */
async function loadLiveLists(): Promise<LiveLists> {
  const [salesOrders, invoices, quotes, customers, parts] = await Promise.all([
    orEmpty(invoke("list_sales_orders", { search: "", statusFilter: null })).then(withInvoices),
    orEmpty(invoke("list_invoices", { search: "" })),
    orEmpty(invoke("list_quotes", { search: "" })),
    orEmpty(invoke("list_customers", { search: "" })),
    orEmpty(invoke("list_parts", { search: "" })),
  ]);
  return { salesOrders, invoices, quotes, customers, parts };
}

function KeyCap({ children }: { children: string }) {
  return <kbd className="hv-palette__key">{children}</kbd>;
}

export function CommandPalette({ open, onClose }: { open: boolean; onClose(): void }) {
  const currentView = useErpStore((s) => s.currentView);
  const favorites = useErpStore((s) => s.favoritedViews);
  const role = useAuthSessionStore((s) => s.user?.role ?? null);
  const mode = useConnectionStore((s) => s.mode);
  const [query, setQuery] = useState("");
  // The row the user moved to; null until they move, when the query's first choice is selected.
  const [at, setAt] = useState<number | null>(null);
  const [loading, setLoading] = useState(false);
  const [running, setRunning] = useState(false);
  const [lists, setLists] = useState<LiveLists | null>(null);
  const runningRef = useRef(false);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    // Emptied on closing too, so that an opening never shows the last query, not even for one frame.
    setQuery("");
    setAt(null);
    if (!open) return;
    const focus = setTimeout(() => input.current?.focus(), 30);
    let current = true;
    setLoading(true);
    void loadLiveLists().then((loaded) => {
      if (!current) return;
      setLists(loaded);
      setLoading(false);
    });
    return () => {
      current = false;
      clearTimeout(focus);
      setLoading(false);
    };
  }, [open]);

  const closePalette = () => close.current();
  // While an opening reloads the records, the last ones stay listed to go to, but their actions wait for the
  // fresh lists: an order invoiced since then must not be offered its invoice again.
  const live = lists ? liveEntries(lists, closePalette).filter((e) => !loading || e.category !== "Action") : [];
  const all = [...navigationEntries(favorites, role, mode, closePalette), ...live];
  const shown = all.filter((e) => matchesQuery(e, query));
  const chosen = Math.min(at ?? firstChoice(shown, query), Math.max(0, shown.length - 1));

  useEffect(() => {
    if (!open) return;
    list.current?.querySelector<HTMLElement>('[aria-selected="true"]')?.scrollIntoView?.({ block: "nearest" });
  }, [open, chosen, query]);

  if (!open) return null;

  const run = async (entry: PaletteEntry | undefined) => {
    if (!entry || runningRef.current) return;
    runningRef.current = true;
    setRunning(true);
    try {
      await entry.onSelect();
    } catch {
      // The palette stays open with its query; the view does not change.
    } finally {
      runningRef.current = false;
      setRunning(false);
      setTimeout(() => input.current?.focus(), 0);
    }
  };

  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setAt(Math.min(chosen + 1, shown.length - 1));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setAt(Math.max(chosen - 1, 0));
    } else if (e.key === "Enter") {
      e.preventDefault();
      void run(shown[chosen]);
    }
  };

  return (
    <Backdrop onDismiss={onClose}>
      <div className="hv-palette" role="dialog" aria-modal="true" aria-label="Command palette" data-testid="command-palette">
        <div className="hv-palette__search">
          <svg className="hv-palette__icon" width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" aria-hidden="true">
            <circle cx="11" cy="11" r="8" />
            <line x1="21" y1="21" x2="16.65" y2="16.65" />
          </svg>
          <input
            ref={input}
            className="hv-palette__input"
            aria-label="Command"
            placeholder={loading ? "Loading…" : "Go to, search, or act…"}
            value={query}
            disabled={running}
            onChange={(e) => {
              setQuery(e.target.value);
              setAt(null);
            }}
            onKeyDown={onKey}
            role="combobox"
            aria-expanded="true"
            aria-controls="hv-palette-list"
            aria-activedescendant={shown[chosen] ? `hv-palette-${shown[chosen].id}` : undefined}
            autoComplete="off"
            spellCheck={false}
          />
          {running ? <span className="hv-palette__running">running…</span> : <KeyCap>Esc</KeyCap>}
        </div>
        <ul className="hv-palette__list" id="hv-palette-list" role="listbox" aria-label="Commands" ref={list}>
          {shown.length === 0 && <li className="hv-palette__empty">{loading ? "Loading…" : `No results for "${query}"`}</li>}
          {shown.map((entry, i) => {
            const current = entry.id === `nav-${currentView}`;
            const selected = i === chosen;
            return (
              <li
                key={entry.id}
                id={`hv-palette-${entry.id}`}
                role="option"
                aria-selected={selected}
                data-current={current || undefined}
                className="hv-palette__entry"
                onMouseMove={() => i !== chosen && setAt(i)}
                onMouseDown={(e) => {
                  e.preventDefault();
                  void run(entry);
                }}
              >
                <span className="hv-palette__category">{entry.category}</span>
                <span className="hv-palette__text">
                  <span className="hv-palette__label">{entry.label}</span>
                  {entry.subtitle && <span className="hv-palette__subtitle">{entry.subtitle}</span>}
                </span>
                {entry.badge && (
                  <span className="hv-palette__badge" style={{ color: entry.badgeColor ?? "var(--hv-c-muted-text)" }}>
                    {entry.badge}
                  </span>
                )}
                {current && <span className="hv-palette__current">current</span>}
                {selected && !entry.badge && !current && <span className="hv-palette__enter">↵</span>}
              </li>
            );
          })}
        </ul>
        <div className="hv-palette__footer">
          <span>
            <KeyCap>↑↓</KeyCap> navigate
          </span>
          <span>
            <KeyCap>↵</KeyCap> select
          </span>
          <span>
            <KeyCap>Esc</KeyCap> close
          </span>
          {live.length > 0 && <span className="hv-palette__count">{`${live.length} live records`}</span>}
        </div>
      </div>
    </Backdrop>
  );
}
