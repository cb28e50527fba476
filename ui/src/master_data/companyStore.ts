// The company record: its name and address for document headings, and whether its set-up is done (the
// dashboard shows the onboarding wizard until it is). The dashboard and the company settings fetch it when
// they open, screens that print fetch it when none is held; the settings and the wizard write it through
// updateCompany and completeOnboarding, each of which reads the record again.
import { create } from "zustand";
import { invoke } from "../lib/bridge";
import type { Company, UpdateCompanyInput } from "./commands";

export interface CompanyState {
  company: Company | null;
  loading: boolean;
  /** Whether a read of the record has ended since the page started, answered or failed. */
  read: boolean;
  /** A failure keeps the company shown before; there is no error text. */
  fetchCompany(): Promise<void>;
  updateCompany(input: UpdateCompanyInput): Promise<void>;
  completeOnboarding(): Promise<void>;
}

/** Whether the company is still in its set-up: then the dashboard is the onboarding wizard. */
export const inSetUp = (company: Company | null): boolean => company?.onboarding_complete === false;

/** Whether the dashboard is known to show its modules: the company is past its set-up, or its record could
 *  not be read. False until the first read has ended. */
export const dashboardModulesShown = (s: CompanyState): boolean => s.read && !inSetUp(s.company);

export const useCompanyStore = create<CompanyState>()((set, get) => ({
  company: null,
  loading: false,
  read: false,
  fetchCompany: async () => {
    set({ loading: true });
    try {
      set({ company: await invoke("get_company", {}), loading: false, read: true });
    } catch {
      set({ loading: false, read: true });
    }
  },
  updateCompany: async (input) => {
    await invoke("update_company", { input });
    await get().fetchCompany();
  },
  completeOnboarding: async () => {
    await invoke("complete_onboarding", {});
    await get().fetchCompany();
  },
}));
