// What the dashboard draws for each module id: its title, the link under it, its content and, for the
// configurable ones, the settings panel. A module that can be hidden says when it is shown. Each module is
// one line here; an id without an entry draws nothing.
import { lazy, Suspense, type ComponentType } from "react";
import type { ViewId } from "../../lib/views";
import { dashboardModulesShown, useCompanyStore } from "../../master_data/companyStore";
import { ProductionBoardModule, useBoardHasLines } from "../../board/ProductionBoardModule";
import { agingChartHeight, inventoryChartHeight, TRENDS_CHART_HEIGHT, topCustomersChartHeight } from "./chartHeights";
import type * as Charts from "./ChartModules";
import { ArAgingCardsModule, KpiCardsModule, LowStockModule, QuickActionsModule, RecentSalesOrdersModule } from "./FigureModules";
import { useModuleSettings } from "./moduleSettings";

// The chart modules and their settings draw with the chart library, which is loaded (once) when the first of
// them is drawn, so the page's start does not wait for it. Until then a chart module holds its chart's place
// (its height from the module's settings), so the modules below it do not move when it is drawn. Nor is it
// loaded before the company's record has been read: a company still in set-up sees the onboarding wizard.
type ChartName = Extract<keyof typeof Charts, `${string}Module` | `${string}Panel`>;
type ChartPlace = { module: string; height: (config: Record<string, unknown>) => number };

function ChartPlaceholder({ place }: { place: ChartPlace }) {
  const [config] = useModuleSettings(place.module);
  return <div className="hv-chart-loading" aria-busy="true" style={{ height: place.height(config) }} />;
}

function chartPart(name: ChartName, place?: ChartPlace): ComponentType {
  const Part = lazy(() => import("./ChartModules").then((m) => ({ default: m[name] as ComponentType })));
  return function ChartPart() {
    const shown = useCompanyStore(dashboardModulesShown);
    const placeholder = place ? <ChartPlaceholder place={place} /> : <div className="hv-chart-loading" aria-busy="true" />;
    if (!shown) return placeholder;
    return (
      <Suspense fallback={placeholder}>
        <Part />
      </Suspense>
    );
  };
}

const TrendsModule = chartPart("TrendsModule", { module: "trends", height: () => TRENDS_CHART_HEIGHT });
const TrendsSettingsPanel = chartPart("TrendsSettingsPanel");
const ArAgingChartModule = chartPart("ArAgingChartModule", { module: "ar-aging-chart", height: agingChartHeight });
const ArAgingChartSettingsPanel = chartPart("ArAgingChartSettingsPanel");
const InventoryChartModule = chartPart("InventoryChartModule", { module: "inventory-chart", height: (c) => inventoryChartHeight(c) });
const InventoryChartSettingsPanel = chartPart("InventoryChartSettingsPanel");
const TopCustomersModule = chartPart("TopCustomersModule", { module: "top-customers", height: (c) => topCustomersChartHeight(c) });
const TopCustomersSettingsPanel = chartPart("TopCustomersSettingsPanel");

export interface DashboardModuleScreen {
  title: string;
  link?: { label: string; view: ViewId };
  Content: ComponentType;
  Settings?: ComponentType;
  /** A hook: false while the module has nothing to show (then not even its frame is drawn). */
  useShown?: () => boolean;
}

const FULL_REPORT = { label: "Full report", view: "reports" } as const;

export const DASHBOARD_MODULE_SCREENS: { readonly [id: string]: DashboardModuleScreen | undefined } = {
  kpis: { title: "KPI Cards", Content: KpiCardsModule },
  "quick-actions": { title: "Quick Actions", Content: QuickActionsModule },
  trends: { title: "Business Trends", link: FULL_REPORT, Content: TrendsModule, Settings: TrendsSettingsPanel },
  "recent-so": { title: "Recent Sales Orders", link: { label: "View all", view: "sales_orders" }, Content: RecentSalesOrdersModule },
  "ar-aging": { title: "AR Aging", link: FULL_REPORT, Content: ArAgingCardsModule },
  "ar-aging-chart": { title: "AR Aging Chart", link: FULL_REPORT, Content: ArAgingChartModule, Settings: ArAgingChartSettingsPanel },
  board: { title: "Production Board", link: { label: "View orders", view: "orders" }, Content: ProductionBoardModule, useShown: useBoardHasLines },
  "low-stock": { title: "Low Stock Alerts", link: { label: "View parts", view: "parts" }, Content: LowStockModule },
  "inventory-chart": { title: "Inventory Value by Part", link: FULL_REPORT, Content: InventoryChartModule, Settings: InventoryChartSettingsPanel },
  "top-customers": { title: "Top Customers by Revenue", link: FULL_REPORT, Content: TopCustomersModule, Settings: TopCustomersSettingsPanel },
};
