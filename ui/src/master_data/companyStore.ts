import { create } from "zustand";
import { invoke } from "../lib/bridge";
import type { Company, UpdateCompanyInput } from "./commands";

export interface CompanyState {
  company: Company | null;
  loading: boolean;
  /** A failure keeps the company shown before; there is no error text. */
  fetchCompany(): Promise<void>;
  updateCompany(input: UpdateCompanyInput): Promise<void>;
  completeOnboarding(): Promise<void>;
}

export const useCompanyStore = create<CompanyState>()((set, get) => ({
  company: null,
  loading: false,
  fetchCompany: async () => {
    set({ loading: true });
    try {
      set({ company: await invoke("get_company", {}), loading: false });
    } catch {
      set({ loading: false });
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
