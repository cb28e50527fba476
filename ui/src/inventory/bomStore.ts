// The bills of materials list for the BOMs screen, with its search. The list is written by fetchBoms and
// loaded again after a BOM is created, updated or deleted. A BOM's detail, lines, tree and explosion are
// fetched on demand and answered, not kept; opening a detail hands the BOM's id and number to a running
// chain. Adding or removing a line reloads nothing.
import { create } from "zustand";
import { invoke } from "../lib/bridge";
import type {
  BomDetail,
  BomLineInput,
  BomSummary,
  BomTreeRow,
  CreateBomInput,
  CreatedBom,
  MaterialRequirement,
  UpdateBomInput,
} from "../production/commands";
import { handToChain, recordKit, type ListMembers } from "../records/storePatterns";

export interface BomState extends ListMembers {
  boms: BomSummary[];
  setSearch(search: string): void;
  fetchBoms(): Promise<void>;
  createBom(input: CreateBomInput): Promise<CreatedBom | undefined>;
  updateBom(id: string, input: UpdateBomInput): Promise<void>;
  deleteBom(id: string): Promise<void>;
  getBomDetail(id: string): Promise<BomDetail>;
  addBomLine(bomId: string, line: BomLineInput): Promise<void>;
  removeBomLine(lineId: string): Promise<void>;
  getBomTree(bomId: string): Promise<BomTreeRow[]>;
  explodeBom(bomId: string, qty: number): Promise<MaterialRequirement[]>;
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
    createBom: async (input) => (await kit.create("create_bom", input, (a) => ({ bom_id: a.id, bom_number: a.bom_number }))) ?? undefined,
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
