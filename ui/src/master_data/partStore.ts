// The parts list with its search, and the part picked from it. The parts screen writes them; a create,
// update or delete loads the list again (create and update once per request key). The picked part is
// taken from the loaded list and is not read again after an update. Dialogs elsewhere read the list
// to offer parts.
import { create } from "zustand";
import type { CreatePartInput, PartListItem, UpdatePartInput } from "./commands";
import { invokeWithRequestKey } from "../lib/requestKey";
import { recordKit, type ListMembers } from "../records/storePatterns";

export interface PartState extends ListMembers {
  parts: PartListItem[];
  selectedPart: PartListItem | null;
  setSearch(search: string): void;
  fetchParts(): Promise<void>;
  /** Picks the part from the loaded list; no back-end call, no navigation. */
  selectPart(id: string | null): void;
  createPart(input: CreatePartInput): Promise<string | undefined>;
  updatePart(input: UpdatePartInput): Promise<void>;
  deletePart(id: string): Promise<void>;
}

export const usePartStore = create<PartState>()((set, get) => {
  const kit = recordKit<PartState, PartListItem>(set, get, { listCommand: "list_parts", listKey: "parts" });
  return {
    parts: [],
    selectedPart: null,
    search: "",
    loading: false,
    error: null,
    setSearch: (search) => set({ search }),
    fetchParts: kit.load,
    selectPart: (id) => set({ selectedPart: id ? (get().parts.find((p) => p.id === id) ?? null) : null }),
    createPart: async (input) => {
      const answer = await invokeWithRequestKey("create_part", { input });
      await kit.load();
      return answer?.id;
    },
    // The selected part keeps the record as it was; the list shows the change.
    updatePart: async (input) => {
      await invokeWithRequestKey("update_part", { input });
      await kit.load();
    },
    deletePart: async (id) => {
      await kit.thenLoad("delete_part", { id });
    },
  };
});
