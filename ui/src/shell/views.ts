// The page's views, in the default sidebar order.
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
