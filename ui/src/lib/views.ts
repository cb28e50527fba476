// The page's views, one record each, in the default sidebar order: the sidebar's label and icon, the header
// title and section text, and where else the view is offered (the mixer's panel list, the command palette,
// the pages a chain's navigate or field node may open and its live preview shows, the chain bar's names).
// Every list of views below is read from these records. Which screen draws a view is in shell/screens.tsx.
export type IconName =
  | "grid"
  | "mixer"
  | "share-2"
  | "shopping-cart"
  | "users"
  | "clipboard"
  | "dollar-sign"
  | "package"
  | "layers"
  | "tool"
  | "truck"
  | "inbox"
  | "credit-card"
  | "rotate-ccw"
  | "repeat"
  | "message-square"
  | "book-open"
  | "file-text"
  | "layout"
  | "bar-chart"
  | "eye"
  | "activity"
  | "help-circle"
  | "settings";

/** One view. `label` is its sidebar name, used by the other lists unless they name it otherwise. */
interface ViewRecordFields {
  id: string;
  label: string;
  icon: IconName;
  /** The header title. */
  title: string;
  /** The section text beside the title; empty for none. */
  section: string;
  /** Offered in a mixer panel's choice list (in the sidebar order). */
  mixer?: true;
  /** Offered by the command palette, at `rank` in its list; `adminOnly` views are hidden in the multi-user
   *  mode from a user who is not "admin". */
  palette?: { rank: number; label?: string; keywords?: string; adminOnly?: true };
  /** A page a chain's navigate or field node may open, at `rank` in the node editor's list; the chain page's
   *  live preview draws these views. */
  node?: { rank: number; label?: string };
  /** Named in the chain bar (its summaries, step strip and unknown-view check). */
  chainBar?: { label?: string };
}

export const VIEW_RECORDS = [
  { id: "dashboard", label: "Dashboard", icon: "grid", title: "Dashboard", section: "§ 1.00 Dashboard", mixer: true, palette: { rank: 1 }, node: { rank: 1 }, chainBar: {} },
  { id: "mixer", label: "Mixer", icon: "mixer", title: "Mixer", section: "§ 1.01 Mixer", palette: { rank: 2, keywords: "split multi panel layout" }, chainBar: {} },
  { id: "corvanti_link", label: "Corvanti Link", icon: "share-2", title: "Corvanti Link", section: "§ 7.01 Corvanti Link", chainBar: {} },
  { id: "sales_orders", label: "Sales Orders", icon: "shopping-cart", title: "Sales Orders", section: "§ 2.01 Sales Orders", mixer: true, palette: { rank: 3, keywords: "SO orders" }, node: { rank: 5 }, chainBar: {} },
  { id: "customers", label: "Customers", icon: "users", title: "Customers", section: "§ 2.02 Customers", mixer: true, palette: { rank: 4 }, node: { rank: 2 }, chainBar: {} },
  { id: "quotes", label: "Quotes", icon: "clipboard", title: "Quotes", section: "§ 2.03 Quotes", mixer: true, palette: { rank: 5, keywords: "estimate" }, node: { rank: 6 }, chainBar: {} },
  { id: "invoices", label: "Invoices", icon: "dollar-sign", title: "Invoices", section: "§ 2.04 Invoices", mixer: true, palette: { rank: 6, keywords: "billing AR" }, node: { rank: 7 }, chainBar: {} },
  { id: "parts", label: "Parts", icon: "package", title: "Parts", section: "§ 3.01 Parts", mixer: true, palette: { rank: 7, keywords: "inventory items" }, node: { rank: 4 }, chainBar: {} },
  { id: "boms", label: "BOMs", icon: "layers", title: "BOMs", section: "§ 3.02 Bills of Materials", mixer: true, palette: { rank: 8, keywords: "bill of materials" }, node: { rank: 10 }, chainBar: {} },
  { id: "work_orders", label: "Work Orders", icon: "tool", title: "Work Orders", section: "§ 3.03 Work Orders", mixer: true, palette: { rank: 9, keywords: "manufacturing production WO" }, node: { rank: 9 }, chainBar: {} },
  { id: "vendors", label: "Vendors", icon: "truck", title: "Vendors", section: "§ 4.01 Vendors", mixer: true, palette: { rank: 10, keywords: "suppliers" }, node: { rank: 3 }, chainBar: {} },
  { id: "purchasing", label: "Purchasing", icon: "inbox", title: "Purchase Orders", section: "§ 4.02 Purchase Orders", mixer: true, palette: { rank: 11, keywords: "PO purchase orders" }, node: { rank: 8, label: "Purchase Orders" }, chainBar: {} },
  { id: "vendor_bills", label: "Vendor Bills", icon: "credit-card", title: "Vendor Bills", section: "§ 4.03 Vendor Bills", mixer: true, palette: { rank: 12, keywords: "AP accounts payable" }, node: { rank: 11 }, chainBar: {} },
  { id: "rma", label: "Returns (RMA)", icon: "rotate-ccw", title: "RMAs", section: "§ 4.04 RMAs", node: { rank: 14 }, chainBar: { label: "RMAs" } },
  { id: "recurring", label: "Recurring", icon: "repeat", title: "Recurring Invoices", section: "§ 2.05 Recurring", mixer: true, palette: { rank: 13, label: "Recurring Invoices", keywords: "subscription" }, node: { rank: 12, label: "Recurring Invoices" }, chainBar: {} },
  { id: "notes", label: "Notes", icon: "message-square", title: "Notes", section: "§ 9.01 Notes", palette: { rank: 18, keywords: "comments annotations" }, chainBar: {} },
  { id: "accounting", label: "Accounting", icon: "book-open", title: "Accounting", section: "§ 5.01 Accounting", mixer: true, palette: { rank: 14, keywords: "GL journal ledger" }, node: { rank: 13 }, chainBar: {} },
  { id: "orders", label: "Legacy POs", icon: "file-text", title: "Orders", section: "§ 4.05 Legacy POs", palette: { rank: 15 } },
  { id: "board", label: "Board", icon: "layout", title: "Production Board", section: "§ 3.04 Production Board", palette: { rank: 16, label: "Production Board" }, node: { rank: 16, label: "Production Board" } },
  { id: "reports", label: "Reports", icon: "bar-chart", title: "Reports", section: "§ 6.01 Reports", mixer: true, palette: { rank: 17 }, node: { rank: 15 }, chainBar: {} },
  { id: "audit_log", label: "Audit Log", icon: "eye", title: "Audit Log", section: "§ 9.02 Audit Log", palette: { rank: 19, keywords: "audit trail history changes" }, chainBar: {} },
  { id: "diagnostics", label: "Diagnostics", icon: "activity", title: "Diagnostics", section: "§ 9.03 Diagnostics", palette: { rank: 20, adminOnly: true } },
  { id: "help", label: "Help", icon: "help-circle", title: "Help", section: "" },
  { id: "settings", label: "Settings", icon: "settings", title: "Settings", section: "§ 0.01 Settings", palette: { rank: 21 }, node: { rank: 17 }, chainBar: {} },
] as const satisfies readonly ViewRecordFields[];

export type ViewId = (typeof VIEW_RECORDS)[number]["id"];

export type ViewRecord = ViewRecordFields & { id: ViewId };

const RECORDS: readonly ViewRecord[] = VIEW_RECORDS;

const BY_ID = new Map<string, ViewRecord>(RECORDS.map((r) => [r.id, r]));

/** The view ids in the default sidebar order. */
export const DEFAULT_NAV_ORDER: readonly ViewId[] = RECORDS.map((r) => r.id);

export function isViewId(value: unknown): value is ViewId {
  return typeof value === "string" && BY_ID.has(value);
}

/** The record of a view; undefined for an id outside the table. */
export function viewRecord(id: string): ViewRecord | undefined {
  return BY_ID.get(id);
}

export interface NavItem {
  id: ViewId;
  label: string;
  icon: IconName;
}

/** The sidebar registry, in the default order. */
export const NAV_ITEMS: readonly NavItem[] = RECORDS.map(({ id, label, icon }) => ({ id, label, icon }));

const NAV_BY_ID = new Map<string, NavItem>(NAV_ITEMS.map((item) => [item.id, item]));

export function navItem(id: string): NavItem | undefined {
  return NAV_BY_ID.get(id);
}

/** The header title of a view; empty for an id outside the table. */
export function viewTitle(id: string): string {
  return BY_ID.get(id)?.title ?? "";
}

/** The section text of a view; empty for the help view and for an id outside the table. */
export function viewSection(id: string): string {
  return BY_ID.get(id)?.section ?? "";
}

export interface ViewChoice {
  id: ViewId;
  label: string;
}

/** The views a mixer panel may show, in the order of its choice list. */
export const MIXER_VIEWS: readonly ViewChoice[] = RECORDS.filter((r) => r.mixer).map(({ id, label }) => ({ id, label }));

export interface PaletteView extends ViewChoice {
  keywords?: string;
  adminOnly?: boolean;
}

const ranked = <T extends { rank: number }>(entries: (T & { record: ViewRecord })[]) => entries.sort((a, b) => a.rank - b.rank);

/** The views the command palette goes to, in its order. */
export const PALETTE_VIEWS: readonly PaletteView[] = ranked(RECORDS.flatMap((record) => (record.palette ? [{ ...record.palette, record }] : []))).map(
  ({ record, label, keywords, adminOnly }) => ({ id: record.id, label: label ?? record.label, ...(keywords ? { keywords } : {}), ...(adminOnly ? { adminOnly } : {}) }),
);

/** The pages a chain's navigate or field node may open, in the node editor's order; the live preview draws these. */
export const NODE_VIEWS: readonly ViewChoice[] = ranked(RECORDS.flatMap((record) => (record.node ? [{ ...record.node, record }] : []))).map(
  ({ record, label }) => ({ id: record.id, label: label ?? record.label }),
);

/** The chain bar's name of a view; undefined for a view the bar does not name. */
export function chainBarViewName(id: string): string | undefined {
  const record = BY_ID.get(id);
  return record?.chainBar ? (record.chainBar.label ?? record.label) : undefined;
}
