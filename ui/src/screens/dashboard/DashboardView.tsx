// The view "dashboard": until the company's set-up is done it is the onboarding wizard; afterwards the
// Refresh button, the error banner of the production figures, and the active modules in the stored order.
import { useEffect } from "react";
import { useCompanyStore } from "../../stores/companyStore";
import { useProductionBoardStore } from "../../stores/productionBoardStore";
import { OnboardingWizard } from "../onboarding/OnboardingWizard";
import { useDashboardLayoutStore } from "./dashboardLayout";
import { DASHBOARD_MODULE_SCREENS } from "./dashboardModules";
import "./dashboard.css";

export function DashboardView() {
  const company = useCompanyStore((s) => s.company);
  const fetchCompany = useCompanyStore((s) => s.fetchCompany);
  const fetchBoard = useProductionBoardStore((s) => s.fetchBoard);
  const fetchKpis = useProductionBoardStore((s) => s.fetchKpis);
  const error = useProductionBoardStore((s) => s.error);
  const activeModules = useDashboardLayoutStore((s) => s.activeModules);

  const refresh = () => {
    void fetchBoard();
    void fetchKpis();
  };

  useEffect(() => {
    void fetchCompany();
    refresh();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // No profile yet (or it could not be read): the normal content.
  if (company && company.onboarding_complete === false) return <OnboardingWizard />;

  return (
    <div className="dashboard" data-testid="dashboard-view">
      <div className="dashboard__bar">
        <button type="button" className="btn" onClick={refresh}>
          Refresh
        </button>
      </div>
      {error && (
        <div className="dashboard__error" role="alert">
          {error}
        </div>
      )}
      {activeModules.map((id) => {
        const Module = DASHBOARD_MODULE_SCREENS[id];
        return Module ? <Module key={id} /> : null;
      })}
    </div>
  );
}
