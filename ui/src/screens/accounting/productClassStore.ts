// The product classes of the settings card with their mapping coverage. Classes are always fetched with
// the inactive ones; every change fetches the classes and the coverage again.
import { create } from "zustand";
import { errorText, invoke, invokeByName } from "../../lib/bridge";
import type { JsonRecord } from "../../stores/patterns";
import type { CommandName } from "../../lib/commands";

export interface Coverage {
  total_classes: number;
  fully_mapped: number;
  partially_mapped: number;
  unmapped: number;
  unclassified_parts: number;
  total_parts: number;
}

export interface ProductClassState {
  classes: JsonRecord[];
  coverage: Coverage | null;
  loading: boolean;
  error: string | null;
  fetchAll(): Promise<void>;
  createClass(input: JsonRecord): Promise<void>;
  updateClass(id: string, input: JsonRecord): Promise<void>;
  removeClass(id: string): Promise<string>;
  backfill(): Promise<[number, number]>;
}

export const useProductClassStore = create<ProductClassState>()((set, get) => {
  const thenReload = async <T,>(command: CommandName, args: Record<string, unknown>): Promise<T> => {
    const answer = await invokeByName<T>(command, args);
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
    createClass: (input) => thenReload("create_product_class", { input }),
    updateClass: (id, input) => thenReload("update_product_class", { id, input }),
    removeClass: (id) => thenReload<string>("delete_product_class", { id }),
    backfill: () => thenReload<[number, number]>("backfill_classes_from_category", {}),
  };
});
