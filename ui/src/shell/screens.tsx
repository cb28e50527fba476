// Which screen component draws each view. A view's screen is added here, one line per view, as its
// subsystem is built; a view without one shows a plain placeholder naming it. Screens take no
// arguments: they read what they need from the page stores. The mixer is the shell's own and is
// chosen by the main area itself (it draws these screens in its panels).
//
// Every screen but the dashboard, the first one shown, is loaded the first time its view opens, so the
// page's start evaluates only the shell and the dashboard.
import { lazy, Suspense, type ComponentType, type LazyExoticComponent, type ReactNode } from "react";
import { DashboardView } from "../exchange/dashboard/DashboardView";
import { isViewId, viewTitle, type ViewId } from "../lib/views";

type ScreenModule = Promise<{ default: ComponentType }>;

const SCREEN_LOADERS: { readonly [V in ViewId]?: () => ScreenModule } = {
  accounting: () => import("../ledger/AccountingScreen").then((m) => ({ default: m.AccountingScreen })),
  boms: () => import("../inventory/boms/BomsScreen").then((m) => ({ default: m.BomsScreen })),
  parts: () => import("../master_data/parts/PartsScreen").then((m) => ({ default: m.PartsScreen })),
  board: () => import("../board/ProductionBoardView").then((m) => ({ default: m.ProductionBoardView })),
  orders: () => import("../board/customer_pos/CustomerPoDetail").then((m) => ({ default: m.CustomerPoView })),
  settings: () => import("./settings/SettingsView").then((m) => ({ default: m.SettingsView })),
  customers: () => import("../master_data/customers/CustomersScreen").then((m) => ({ default: m.CustomersScreen })),
  vendors: () => import("../master_data/vendors/VendorsScreen").then((m) => ({ default: m.VendorsScreen })),
  help: () => import("./help/HelpView").then((m) => ({ default: m.HelpView })),
  notes: () => import("../exchange/notes/NotesScreen").then((m) => ({ default: m.NotesScreen })),
  audit_log: () => import("../access/AuditLogScreen").then((m) => ({ default: m.AuditLogScreen })),
  work_orders: () => import("../production/WorkOrdersScreen").then((m) => ({ default: m.WorkOrdersScreen })),
  sales_orders: () => import("../sales/SalesOrdersScreen").then((m) => ({ default: m.SalesOrdersScreen })),
  quotes: () => import("../sales/QuotesScreen").then((m) => ({ default: m.QuotesScreen })),
  purchasing: () => import("../purchasing/PurchasingScreen").then((m) => ({ default: m.PurchasingScreen })),
  vendor_bills: () => import("../payables/VendorBillsScreen").then((m) => ({ default: m.VendorBillsScreen })),
  diagnostics: () => import("../system/diagnostics/DiagnosticsScreen").then((m) => ({ default: m.DiagnosticsScreen })),
  reports: () => import("../exchange/reports/ReportsScreen").then((m) => ({ default: m.ReportsScreen })),
  invoices: () => import("../sales/InvoicesScreen").then((m) => ({ default: m.InvoicesScreen })),
  recurring: () => import("../receivables/RecurringInvoicesScreen").then((m) => ({ default: m.RecurringInvoicesScreen })),
  rma: () => import("../receivables/RmaScreen").then((m) => ({ default: m.RmaScreen })),
  corvanti_link: () => import("./chains/page/ChainPage").then((m) => ({ default: m.ChainPage })),
};

/** Each view's screen: the dashboard as it is, the others loaded on first use (each loaded once). */
export const SCREENS: { readonly [V in ViewId]?: ComponentType | LazyExoticComponent<ComponentType> } = {
  dashboard: DashboardView,
  ...Object.fromEntries(Object.entries(SCREEN_LOADERS).map(([view, load]) => [view, lazy(load)])),
};

/** The stand-in for a view whose screen is not part of this build. */
export function PlaceholderScreen({ view }: { view: ViewId }) {
  const title = viewTitle(view);
  return (
    <div className="card hv-placeholder" data-testid="view-placeholder" data-view={view}>
      <div className="card-header">{title}</div>
      <p>The {title} screen is not available in this version.</p>
    </div>
  );
}

/** The screen of a known view: its registered component, else the placeholder. Unknown ids draw nothing.
 *  `fallback` stands in while a screen loaded on first use arrives. */
export function ViewScreen({ view, fallback }: { view: string; fallback?: ReactNode }) {
  if (!isViewId(view)) return null;
  const Screen = SCREENS[view];
  if (!Screen) return <PlaceholderScreen view={view} />;
  return (
    <Suspense fallback={fallback ?? <div className="hv-screen-loading" data-testid="screen-loading" aria-busy="true" />}>
      <Screen />
    </Suspense>
  );
}
