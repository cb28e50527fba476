// The vendor list with its search and the open vendor's detail. The vendors screen writes them through
// the record kit: a create, change or delete loads the list again, a change or a contact added or
// removed reopens the selected vendor; opening one shows the vendors view and hands its id, name and
// code to a running chain. Purchasing and bill dialogs read the list to offer vendors.
import { create } from "zustand";
import type { CreateContactInput, CreateVendorInput, UpdateVendorInput, VendorListItem } from "./commands";
import type { VendorDetailRecord } from "../system/commands";
import { contactOperations, recordKit, type ListMembers } from "../records/storePatterns";

export interface VendorState extends ListMembers {
  vendors: VendorListItem[];
  selectedVendor: VendorDetailRecord | null;
  setSearch(search: string): void;
  fetchVendors(): Promise<void>;
  selectVendor(id: string | null): Promise<void>;
  /** Reads the selected vendor again, staying where the page is. */
  rereadVendor(): Promise<void>;
  createVendor(input: CreateVendorInput): Promise<string | undefined>;
  updateVendor(input: UpdateVendorInput): Promise<void>;
  deleteVendor(id: string): Promise<void>;
  createContact(input: CreateContactInput): Promise<string>;
  deleteContact(id: string): Promise<void>;
}

export const useVendorStore = create<VendorState>()((set, get) => {
  const kit = recordKit<VendorState, VendorDetailRecord>(set, get, {
    listCommand: "list_vendors",
    listKey: "vendors",
    selectedKey: "selectedVendor",
    detailCommand: "get_vendor_detail",
    view: "vendors",
    context: (v) => ({ vendor_id: v.id, vendor_name: v.name, vendor_number: v.vendor_code }),
  });
  return {
    vendors: [],
    selectedVendor: null,
    search: "",
    loading: false,
    error: null,
    setSearch: (search) => set({ search }),
    fetchVendors: kit.load,
    selectVendor: kit.open,
    rereadVendor: kit.reread,
    createVendor: async (input) => {
      const answer = await kit.create("create_vendor", input, (a) => ({
        vendor_id: a.id,
        vendor_name: input.name,
        vendor_number: a.vendor_code,
      }));
      return answer?.id;
    },
    updateVendor: (input) => kit.change("update_vendor", input, (id) => get().selectVendor(id)),
    deleteVendor: (id) => kit.remove("delete_vendor", id),
    ...contactOperations(kit, (id) => get().selectVendor(id)),
  };
});
