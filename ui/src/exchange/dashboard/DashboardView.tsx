// The view "dashboard": until the company's set-up is done it is the onboarding wizard; afterwards the three
// shop-floor figures, the module bar ("+ Add Module", "↺ Reset", "Refresh"), the error banner of the
// production figures, and the active modules in the stored order, each in its frame.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { formatWholeDollars } from "../../lib/format";
import type { ViewId } from "../../lib/views";
import { inSetUp, useCompanyStore } from "../../master_data/companyStore";
import { useErpStore } from "../../stores/erpStore";
import { useProductionBoardStore } from "../../board/productionBoardStore";
import type { DashboardKpis } from "../../ledger/commands";
import { useReportStore } from "../reportStore";
import { useTourStore } from "../../stores/tourStore";
import { OnboardingWizard } from "../../master_data/onboarding/OnboardingWizard";
import { counted } from "./chartFormat";
import { DASHBOARD_MODULES, useDashboardLayoutStore } from "./dashboardLayout";
import { fetchDashboardFigures, refreshDashboard } from "./dashboardFigures";
import { DASHBOARD_MODULE_SCREENS, type DashboardModuleScreen } from "./dashboardModules";
import { ResetToDefaultButton } from "./ResetToDefaultButton";
import "./dashboard.css";

export function DashboardView() {
  const company = useCompanyStore((s) => s.company);
  const fetchCompany = useCompanyStore((s) => s.fetchCompany);
  const error = useProductionBoardStore((s) => s.error);
  const activeModules = useDashboardLayoutStore((s) => s.activeModules);

  // Before the modules' own fetches (passive effects), so the opening calls go out in their order.
  useLayoutEffect(() => {
    void fetchCompany();
    fetchDashboardFigures();
  }, [fetchCompany]);

  // "Refresh" reads every figure again, all but the company record.
  const refresh = refreshDashboard;

  // No profile yet (or it could not be read): the normal content.
  if (inSetUp(company)) return <OnboardingWizard startTour={() => useTourStore.getState().start()} />;

  const shown = activeModules.filter((id) => DASHBOARD_MODULE_SCREENS[id]);
  return (
    <div className="dashboard" data-testid="dashboard-view">
      <ShopFloorStrip />
      <div className="dashboard__bar">
        <span className="hv-seclabel">§ Modules</span>
        <div className="dashboard__tools">
          <AddModuleMenu />
          <ResetToDefaultButton label="↺ Reset" title="Reset dashboard to default profile" />
          <button type="button" className="btn" onClick={refresh}>
            Refresh
          </button>
        </div>
      </div>
      {error && (
        <div className="dashboard__error" role="alert">
          {error}
        </div>
      )}
      {shown.length === 0 ? (
        <p className="dash-empty">No modules on dashboard. Click "+ Add Module" to get started.</p>
      ) : (
        shown.map((id, i) => (
          <ModuleFrame key={id} id={id} module={DASHBOARD_MODULE_SCREENS[id]!} first={i === 0} last={i === shown.length - 1} />
        ))
      )}
    </div>
  );
}

interface ShopFloorFigure {
  label: string;
  value: string;
  sub: string;
  tone: "alert" | "warn" | "ok" | "muted";
  view: ViewId;
}

/** The three large figures over the modules. */
export function shopFloorFigures(k: DashboardKpis): ShopFloorFigure[] {
  const overdue = k.overdue_invoice_count;
  const low = k.low_stock_alert_count;
  const active = k.active_wo_count;
  return [
    {
      label: "Overdue Invoices",
      value: overdue > 0 ? formatWholeDollars(k.overdue_invoice_value) : "$0",
      sub: overdue > 0 ? `${counted(overdue, "invoice", "invoices")} past due` : "All invoices current",
      tone: overdue > 0 ? "alert" : "ok",
      view: "invoices",
    },
    {
      label: "Low Stock Alerts",
      value: String(low),
      sub: low > 0 ? "Parts below reorder point" : "Inventory healthy",
      tone: low > 0 ? "warn" : "ok",
      view: "parts",
    },
    {
      label: "Active Work Orders",
      value: String(active),
      sub: active > 0 ? "In production now" : "Shop floor idle",
      tone: active > 0 ? "ok" : "muted",
      view: "work_orders",
    },
  ];
}

function ShopFloorStrip() {
  const kpis = useReportStore((s) => s.kpis);
  const setView = useErpStore((s) => s.setView);
  if (!kpis) return null;
  return (
    <section className="dashboard__floor" aria-label="On the shop floor">
      <span className="hv-seclabel">§ On the shop floor</span>
      <div className="dashboard__stats">
        {shopFloorFigures(kpis).map((f) => (
          <button
            key={f.label}
            type="button"
            className={`hv-stat dashboard__stat${f.tone === "muted" ? "" : ` hv-stat--${f.tone}`}`}
            data-testid="dash-stat"
            onClick={() => setView(f.view)}
          >
            <span className="hv-stat__label">{f.label}</span>
            <span className="hv-stat__value">{f.value}</span>
            <span className="hv-stat__sub">{f.sub}</span>
          </button>
        ))}
      </div>
    </section>
  );
}

function AddModuleMenu() {
  const activeModules = useDashboardLayoutStore((s) => s.activeModules);
  const addModule = useDashboardLayoutStore((s) => s.addModule);
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const hidden = DASHBOARD_MODULES.filter((m) => !activeModules.includes(m.id));

  useEffect(() => {
    if (!open) return;
    box.current?.querySelector<HTMLButtonElement>('[role="menuitem"]')?.focus();
    const away = (e: MouseEvent) => {
      if (!box.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", away);
    return () => document.removeEventListener("mousedown", away);
  }, [open]);

  const close = () => {
    setOpen(false);
    box.current?.querySelector<HTMLButtonElement>("[aria-haspopup]")?.focus();
  };

  return (
    <div
      className="dash-menu"
      ref={box}
      onKeyDown={(e) => {
        if (e.key === "Escape" && open) {
          e.stopPropagation();
          close();
        }
      }}
    >
      <button
        type="button"
        className="btn"
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={hidden.length === 0}
        onClick={() => setOpen(!open)}
      >
        + Add Module
      </button>
      {open && hidden.length > 0 && (
        <div className="dash-menu__list" role="menu" aria-label="Add module">
          {hidden.map((m) => (
            <button
              key={m.id}
              type="button"
              role="menuitem"
              className="dash-module-option"
              onClick={() => {
                addModule(m.id);
                close();
              }}
            >
              {m.label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function ModuleFrame({ id, module, first, last }: { id: string; module: DashboardModuleScreen; first: boolean; last: boolean }) {
  const shown = module.useShown ? module.useShown() : true;
  const moveModule = useDashboardLayoutStore((s) => s.moveModule);
  const removeModule = useDashboardLayoutStore((s) => s.removeModule);
  const setView = useErpStore((s) => s.setView);
  const [configuring, setConfiguring] = useState(false);
  if (!shown) return null;
  const { Content, Settings, link, title } = module;
  return (
    <section className="card dash-module" data-testid={`dashboard-module-${id}`} aria-label={title}>
      <header className="dash-module__head">
        <h2 className="dash-module__title">{title}</h2>
        {link && (
          <button type="button" className="dash-module__link" onClick={() => setView(link.view)}>
            {link.label} →
          </button>
        )}
        <div className="dash-module__tools">
          {Settings && (
            <button type="button" className="dash-tool" title="Configure" aria-label="Configure" aria-pressed={configuring} onClick={() => setConfiguring(!configuring)}>
              ⚙
            </button>
          )}
          <button type="button" className="dash-tool" title="Move up" aria-label="Move up" disabled={first} onClick={() => moveModule(id, -1)}>
            ▲
          </button>
          <button type="button" className="dash-tool" title="Move down" aria-label="Move down" disabled={last} onClick={() => moveModule(id, 1)}>
            ▼
          </button>
          <button type="button" className="dash-tool" title="Remove module" aria-label="Remove module" onClick={() => removeModule(id)}>
            ×
          </button>
        </div>
      </header>
      {Settings && configuring && (
        <div className="dash-module__settings" data-testid="module-settings">
          <Settings />
        </div>
      )}
      <div className="dash-module__body">
        <Content />
      </div>
    </section>
  );
}
