// The product classes of the settings card with their mapping coverage. Classes are always fetched with
// the inactive ones; every change fetches the classes and the coverage again.
import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import type { ClassMappingCoverage, ProductClass, ProductClassInput } from "../master_data/commands";

export interface ProductClassState {
  classes: ProductClass[];
  coverage: ClassMappingCoverage | null;
  loading: boolean;
  error: string | null;
  fetchAll(): Promise<void>;
  createClass(input: ProductClassInput): Promise<void>;
  updateClass(id: string, input: ProductClassInput): Promise<void>;
  /** Resolves with the back end's word: "Deleted", or the deactivation with the parts still in the class. */
  removeClass(id: string): Promise<string>;
  /** Resolves with the parts attached and the classes that took them. */
  backfill(): Promise<[number, number]>;
}

export const useProductClassStore = create<ProductClassState>()((set, get) => {
  const thenReload = async <T,>(change: Promise<T>): Promise<T> => {
    const answer = await change;
    await get().fetchAll();
    return answer;
  };
  return {
    classes: [],
    coverage: null,
    loading: false,
    error: null,
    fetchAll: async () => {
      set({ loading: true, error: null });
      try {
        const [classes, coverage] = await Promise.all([invoke("list_product_classes", { includeInactive: true }), invoke("get_class_mapping_coverage")]);
        set({ classes, coverage, loading: false });
      } catch (e) {
        set({ error: errorText(e), loading: false });
      }
    },
    createClass: async (input) => {
      await thenReload(invoke("create_product_class", { input }));
    },
    updateClass: async (id, input) => {
      await thenReload(invoke("update_product_class", { id, input }));
    },
    removeClass: (id) => thenReload(invoke("delete_product_class", { id })),
    backfill: () => thenReload(invoke("backfill_classes_from_category", {})),
  };
});
