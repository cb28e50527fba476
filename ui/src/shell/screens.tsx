// Which screen component draws each view. A view's screen is added here, one line per view, as its
// subsystem is built; a view without one shows a plain placeholder naming it. Screens take no
// arguments: they read what they need from the page stores. The mixer is the shell's own and is
// chosen by the main area itself (it draws these screens in its panels).
import type { ComponentType } from "react";
import { AccountingScreen } from "../screens/accounting/AccountingScreen";
import { AuditLogScreen } from "../screens/audit/AuditLogScreen";
import { BomsScreen } from "../screens/boms/BomsScreen";
import { ChainPage } from "../screens/chains/ChainPage";
import { DashboardView } from "../screens/dashboard/DashboardView";
import { DiagnosticsScreen } from "../screens/diagnostics/DiagnosticsScreen";
import { LegacyPoView } from "../screens/legacy_orders/LegacyPoDetail";
import { ProductionBoardView } from "../screens/production/ProductionBoardView";
import { HelpView } from "../screens/help/HelpView";
import { PartsScreen } from "../screens/parts/PartsScreen";
import { PurchasingScreen } from "../screens/purchasing/PurchasingScreen";
import { VendorBillsScreen } from "../screens/purchasing/VendorBillsScreen";
import { ReportsScreen } from "../screens/reports/ReportsScreen";
import { NotesScreen } from "../screens/notes/NotesScreen";
import { SettingsView } from "../screens/settings/SettingsView";
import { CustomersScreen } from "../screens/customers/CustomersScreen";
import { VendorsScreen } from "../screens/vendors/VendorsScreen";
import { WorkOrdersScreen } from "../screens/work_orders/WorkOrdersScreen";
import { InvoicesScreen } from "../screens/sales/InvoicesScreen";
import { QuotesScreen } from "../screens/sales/QuotesScreen";
import { RecurringInvoicesScreen } from "../screens/receivables/RecurringInvoicesScreen";
import { RmaScreen } from "../screens/receivables/RmaScreen";
import { SalesOrdersScreen } from "../screens/sales/SalesOrdersScreen";
import { isViewId, viewTitle, type ViewId } from "./views";

export const SCREENS: { readonly [V in ViewId]?: ComponentType } = {
  accounting: AccountingScreen,
  boms: BomsScreen,
  parts: PartsScreen,
  dashboard: DashboardView,
  board: ProductionBoardView,
  orders: LegacyPoView,
  settings: SettingsView,
  customers: CustomersScreen,
  vendors: VendorsScreen,
  help: HelpView,
  notes: NotesScreen,
  audit_log: AuditLogScreen,
  work_orders: WorkOrdersScreen,
  sales_orders: SalesOrdersScreen,
  quotes: QuotesScreen,
  purchasing: PurchasingScreen,
  vendor_bills: VendorBillsScreen,
  diagnostics: DiagnosticsScreen,
  reports: ReportsScreen,
  invoices: InvoicesScreen,
  recurring: RecurringInvoicesScreen,
  rma: RmaScreen,
  corvanti_link: ChainPage,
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

/** The screen of a known view: its registered component, else the placeholder. Unknown ids draw nothing. */
export function ViewScreen({ view }: { view: string }) {
  if (!isViewId(view)) return null;
  const Screen = SCREENS[view];
  return Screen ? <Screen /> : <PlaceholderScreen view={view} />;
}
