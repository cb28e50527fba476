// The tax rates of the settings card. Rates travel as fractions (0.0875 for 8.75 %).
import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import type { CreateTaxRateInput, TaxRate, UpdateTaxRateInput } from "../master_data/commands";

export interface TaxRateState {
  rates: TaxRate[];
  loading: boolean;
  error: string | null;
  fetchRates(includeInactive: boolean): Promise<void>;
  createRate(input: CreateTaxRateInput): Promise<void>;
  updateRate(input: UpdateTaxRateInput): Promise<void>;
  deactivateRate(id: string): Promise<void>;
}

export const useTaxRateStore = create<TaxRateState>()((set, get) => {
  // After a change the list is fetched with the inactive rates, so a deactivated rate stays in sight.
  const thenReload = async (change: Promise<unknown>) => {
    await change;
    await get().fetchRates(true);
  };
  return {
    rates: [],
    loading: false,
    error: null,
    fetchRates: async (includeInactive) => {
      set({ loading: true, error: null });
      try {
        set({ rates: await invoke("list_tax_rates", { includeInactive }), loading: false });
      } catch (e) {
        set({ error: errorText(e), loading: false });
      }
    },
    createRate: (input) => thenReload(invoke("create_tax_rate", { input })),
    updateRate: (input) => thenReload(invoke("update_tax_rate", { input })),
    deactivateRate: (id) => thenReload(invoke("delete_tax_rate", { id })),
  };
});
