// The page's views: their ids in the default sidebar order, the sidebar registry (label and icon),
// the header titles and section texts, and the views a mixer panel may show.
export const DEFAULT_NAV_ORDER = [
  "dashboard",
  "mixer",
  "corvanti_link",
  "sales_orders",
  "customers",
  "quotes",
  "invoices",
  "parts",
  "boms",
  "work_orders",
  "vendors",
  "purchasing",
  "vendor_bills",
  "rma",
  "recurring",
  "notes",
  "accounting",
  "orders",
  "board",
  "reports",
  "audit_log",
  "diagnostics",
  "help",
  "settings",
] as const;

export type ViewId = (typeof DEFAULT_NAV_ORDER)[number];

const KNOWN = new Set<string>(DEFAULT_NAV_ORDER);

export function isViewId(value: unknown): value is ViewId {
  return typeof value === "string" && KNOWN.has(value);
}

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

export interface NavItem {
  id: ViewId;
  label: string;
  icon: IconName;
}

/** The sidebar registry, in the default order. */
export const NAV_ITEMS: readonly NavItem[] = [
  { id: "dashboard", label: "Dashboard", icon: "grid" },
  { id: "mixer", label: "Mixer", icon: "mixer" },
  { id: "corvanti_link", label: "Corvanti Link", icon: "share-2" },
  { id: "sales_orders", label: "Sales Orders", icon: "shopping-cart" },
  { id: "customers", label: "Customers", icon: "users" },
  { id: "quotes", label: "Quotes", icon: "clipboard" },
  { id: "invoices", label: "Invoices", icon: "dollar-sign" },
  { id: "parts", label: "Parts", icon: "package" },
  { id: "boms", label: "BOMs", icon: "layers" },
  { id: "work_orders", label: "Work Orders", icon: "tool" },
  { id: "vendors", label: "Vendors", icon: "truck" },
  { id: "purchasing", label: "Purchasing", icon: "inbox" },
  { id: "vendor_bills", label: "Vendor Bills", icon: "credit-card" },
  { id: "rma", label: "Returns (RMA)", icon: "rotate-ccw" },
  { id: "recurring", label: "Recurring", icon: "repeat" },
  { id: "notes", label: "Notes", icon: "message-square" },
  { id: "accounting", label: "Accounting", icon: "book-open" },
  { id: "orders", label: "Legacy POs", icon: "file-text" },
  { id: "board", label: "Board", icon: "layout" },
  { id: "reports", label: "Reports", icon: "bar-chart" },
  { id: "audit_log", label: "Audit Log", icon: "eye" },
  { id: "diagnostics", label: "Diagnostics", icon: "activity" },
  { id: "help", label: "Help", icon: "help-circle" },
  { id: "settings", label: "Settings", icon: "settings" },
];

const NAV_BY_ID = new Map<string, NavItem>(NAV_ITEMS.map((item) => [item.id, item]));

export function navItem(id: string): NavItem | undefined {
  return NAV_BY_ID.get(id);
}

export const VIEW_TITLES: Readonly<Record<ViewId, string>> = {
  dashboard: "Dashboard",
  mixer: "Mixer",
  corvanti_link: "Corvanti Link",
  sales_orders: "Sales Orders",
  customers: "Customers",
  quotes: "Quotes",
  invoices: "Invoices",
  parts: "Parts",
  boms: "BOMs",
  work_orders: "Work Orders",
  vendors: "Vendors",
  purchasing: "Purchase Orders",
  vendor_bills: "Vendor Bills",
  rma: "RMAs",
  recurring: "Recurring Invoices",
  notes: "Notes",
  accounting: "Accounting",
  orders: "Orders",
  board: "Production Board",
  reports: "Reports",
  audit_log: "Audit Log",
  diagnostics: "Diagnostics",
  help: "Help",
  settings: "Settings",
};

export const VIEW_SECTIONS: Readonly<Record<ViewId, string>> = {
  dashboard: "§ 1.00 Dashboard",
  mixer: "§ 1.01 Mixer",
  corvanti_link: "§ 7.01 Corvanti Link",
  sales_orders: "§ 2.01 Sales Orders",
  customers: "§ 2.02 Customers",
  quotes: "§ 2.03 Quotes",
  invoices: "§ 2.04 Invoices",
  parts: "§ 3.01 Parts",
  boms: "§ 3.02 Bills of Materials",
  work_orders: "§ 3.03 Work Orders",
  vendors: "§ 4.01 Vendors",
  purchasing: "§ 4.02 Purchase Orders",
  vendor_bills: "§ 4.03 Vendor Bills",
  rma: "§ 4.04 RMAs",
  recurring: "§ 2.05 Recurring",
  notes: "§ 9.01 Notes",
  accounting: "§ 5.01 Accounting",
  orders: "§ 4.05 Legacy POs",
  board: "§ 3.04 Production Board",
  reports: "§ 6.01 Reports",
  audit_log: "§ 9.02 Audit Log",
  diagnostics: "§ 9.03 Diagnostics",
  help: "",
  settings: "§ 0.01 Settings",
};

/** The header title of a view; empty for an id outside the table. */
export function viewTitle(id: string): string {
  return isViewId(id) ? VIEW_TITLES[id] : "";
}

/** The section text of a view; empty for the help view and for an id outside the table. */
export function viewSection(id: string): string {
  return isViewId(id) ? VIEW_SECTIONS[id] : "";
}

/** The views a mixer panel may show, in the order of its choice list. */
export const MIXER_VIEWS: readonly { id: ViewId; label: string }[] = [
  { id: "dashboard", label: "Dashboard" },
  { id: "sales_orders", label: "Sales Orders" },
  { id: "customers", label: "Customers" },
  { id: "quotes", label: "Quotes" },
  { id: "invoices", label: "Invoices" },
  { id: "parts", label: "Parts" },
  { id: "boms", label: "BOMs" },
  { id: "work_orders", label: "Work Orders" },
  { id: "vendors", label: "Vendors" },
  { id: "purchasing", label: "Purchasing" },
  { id: "vendor_bills", label: "Vendor Bills" },
  { id: "recurring", label: "Recurring" },
  { id: "accounting", label: "Accounting" },
  { id: "reports", label: "Reports" },
];
