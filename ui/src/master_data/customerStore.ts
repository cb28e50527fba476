// The customer list with its search, the open customer's detail and its activity panel. The customers
// screen writes them through the record kit: a create, change or delete loads the list again, a change
// or a contact added or removed reopens the selected customer; opening one shows the customers view and
// hands its id, name and number to a running chain. The activity is fetched on its own and kept on failure.
import { create } from "zustand";
import { invoke } from "../lib/bridge";
import type { CreateContactInput, CreateCustomerInput, CustomerListItem, UpdateCustomerInput } from "./commands";
import type { CustomerActivity, CustomerDetailRecord } from "../system/commands";
import { contactOperations, recordKit, type ListMembers } from "../records/storePatterns";

export interface CustomerState extends ListMembers {
  customers: CustomerListItem[];
  selectedCustomer: CustomerDetailRecord | null;
  customerActivity: CustomerActivity | null;
  setSearch(search: string): void;
  fetchCustomers(): Promise<void>;
  selectCustomer(id: string | null): Promise<void>;
  /** Reads the selected customer again, staying where the page is. */
  rereadCustomer(): Promise<void>;
  loadActivity(customerId: string): Promise<void>;
  createCustomer(input: CreateCustomerInput): Promise<string | undefined>;
  updateCustomer(input: UpdateCustomerInput): Promise<void>;
  deleteCustomer(id: string): Promise<void>;
  createContact(input: CreateContactInput): Promise<string>;
  deleteContact(id: string): Promise<void>;
}

export const useCustomerStore = create<CustomerState>()((set, get) => {
  const kit = recordKit<CustomerState, CustomerDetailRecord>(set, get, {
    listCommand: "list_customers",
    listKey: "customers",
    selectedKey: "selectedCustomer",
    detailCommand: "get_customer_detail",
    view: "customers",
    context: (c) => ({ customer_id: c.id, customer_name: c.name, customer_number: c.customer_number }),
  });
  return {
    customers: [],
    selectedCustomer: null,
    customerActivity: null,
    search: "",
    loading: false,
    error: null,
    setSearch: (search) => set({ search }),
    fetchCustomers: kit.load,
    selectCustomer: async (id) => {
      if (!id) set({ customerActivity: null });
      await kit.open(id);
    },
    rereadCustomer: kit.reread,
    loadActivity: async (customerId) => {
      try {
        set({ customerActivity: await invoke("get_customer_activity", { customerId }) });
      } catch {
        // The activity panel keeps what it showed.
      }
    },
    createCustomer: async (input) => {
      const answer = await kit.create("create_customer", input, (a) => ({
        customer_id: a.id,
        customer_name: input.name,
        customer_number: a.customer_number,
      }));
      return answer?.id;
    },
    updateCustomer: (input) => kit.change("update_customer", input, (id) => get().selectCustomer(id)),
    deleteCustomer: (id) => kit.remove("delete_customer", id),
    ...contactOperations(kit, (id) => get().selectCustomer(id)),
  };
});
