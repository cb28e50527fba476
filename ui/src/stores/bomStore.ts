import { create } from "zustand";
import { invoke } from "../lib/bridge";
import { handToChain, recordKit, type JsonRecord, type ListMembers } from "./patterns";

export interface BomState extends ListMembers {
  boms: JsonRecord[];
  setSearch(search: string): void;
  fetchBoms(): Promise<void>;
  createBom(input: JsonRecord): Promise<string | undefined>;
  updateBom(id: string, input: JsonRecord): Promise<void>;
  deleteBom(id: string): Promise<void>;
  getBomDetail(id: string): Promise<JsonRecord>;
  addBomLine(bomId: string, line: JsonRecord): Promise<void>;
  removeBomLine(lineId: string): Promise<void>;
  getBomTree(bomId: string): Promise<unknown>;
  explodeBom(bomId: string, qty: number): Promise<unknown>;
}

export const useBomStore = create<BomState>()((set, get) => {
  const kit = recordKit<BomState>(set, get, { listCommand: "list_boms", listKey: "boms" });
  return {
    boms: [],
    search: "",
    loading: false,
    error: null,
    setSearch: (search) => set({ search }),
    fetchBoms: kit.load,
    createBom: async (input) => {
      const answer = await kit.create("create_bom", input, (a) => ({ bom_id: a.id, bom_number: a.bom_number }));
      return answer?.id;
    },
    updateBom: async (id, input) => {
      await kit.thenLoad("update_bom", { id, input });
    },
    deleteBom: async (id) => {
      await kit.thenLoad("delete_bom", { id });
    },
    getBomDetail: async (id) => {
      const detail = await invoke("get_bom_detail", { id });
      handToChain({ bom_id: detail?.id ?? id, bom_number: detail?.bom_number });
      return detail;
    },
    addBomLine: async (bomId, line) => {
      await invoke("add_bom_line", { bomId, line });
    },
    removeBomLine: async (lineId) => {
      await invoke("remove_bom_line", { lineId });
    },
    getBomTree: (bomId) => invoke("get_bom_tree", { bomId }),
    explodeBom: (bomId, qty) => invoke("explode_bom", { bomId, qty }),
  };
});
