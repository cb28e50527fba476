import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { StoreApi, UseBoundStore } from "zustand";
import type { QuoteDetail, SalesOrderDetail } from "../sales/commands";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { partRow, vendorDetail, vendorRow } from "../test/records";
import { useCorvantiLinkStore } from "../chains/corvantiLinkStore";
import { useBomStore } from "../inventory/bomStore";
import { useCustomerStore } from "../master_data/customerStore";
import { usePartStore } from "../master_data/partStore";
import { useVendorStore } from "../master_data/vendorStore";
import { useWorkOrderStore } from "../production/workOrderStore";
import { usePurchaseOrderStore } from "../purchasing/purchaseOrderStore";
import { useInvoiceStore } from "../sales/invoiceStore";
import { useQuoteStore } from "../sales/quoteStore";
import { useSalesOrderStore } from "../sales/salesOrderStore";
import { useErpStore } from "./erpStore";

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type AnyStore = UseBoundStore<StoreApi<any>>;
const allStores: AnyStore[] = [
  useErpStore, useCorvantiLinkStore, useVendorStore, useCustomerStore, usePartStore, useBomStore,
  usePurchaseOrderStore, useQuoteStore, useSalesOrderStore, useInvoiceStore, useWorkOrderStore,
];

let backend: FakeBackend;
beforeEach(() => {
  for (const s of allStores) s.setState(s.getInitialState(), true);
  backend = installFakeBackend();
});
afterEach(() => backend.uninstall());

const quoteDetail = (id: string): QuoteDetail => ({
  id, quote_number: "Q-1", customer_id: "c1", customer_name: "Acme", status: "draft", expiration_date: null,
  subtotal: 0, tax: 0, total: 0, notes: null, converted_to_order_id: null, created_at: "2026-01-05", lines: [],
});
const orderDetail = (id: string): SalesOrderDetail => ({
  id, order_number: "SO-1", customer_id: "c1", customer_name: "Acme", status: "open",
  subtotal: 0, tax: 0, total: 0, notes: null, created_at: "2026-01-05", lines: [],
});

/** Lets the chain store take context, as it does while a chain runs. */
const runChain = () => useCorvantiLinkStore.setState({ activeChainId: "cl-1", chainContext: {}, runContext: {} });
const chainContext = () => useCorvantiLinkStore.getState().runContext;

describe("Load", () => {
  const lists: [string, AnyStore, string, string, string][] = [
    ["vendors", useVendorStore, "fetchVendors", "list_vendors", "vendors"],
    ["customers", useCustomerStore, "fetchCustomers", "list_customers", "customers"],
    ["parts", usePartStore, "fetchParts", "list_parts", "parts"],
    ["BOMs", useBomStore, "fetchBoms", "list_boms", "boms"],
    ["purchase orders", usePurchaseOrderStore, "fetchPos", "list_native_pos", "pos"],
    ["quotes", useQuoteStore, "fetchQuotes", "list_quotes", "quotes"],
    ["sales orders", useSalesOrderStore, "fetchOrders", "list_sales_orders", "orders"],
    ["invoices", useInvoiceStore, "fetchInvoices", "list_invoices", "invoices"],
    ["work orders", useWorkOrderStore, "fetchWorkOrders", "list_work_orders", "workOrders"],
  ];

  it.each(lists)("of %s fills the list, and a failure keeps it with the error text", async (_n, store, fetch, command, member) => {
    backend.on(command, [{ id: "r1" }]);
    await store.getState()[fetch]();
    expect(store.getState()).toMatchObject({ [member]: [{ id: "r1" }], loading: false, error: null });

    backend.on(command, refuse("database is locked"));
    await expect(store.getState()[fetch]()).resolves.toBeUndefined();
    expect(store.getState()).toMatchObject({ [member]: [{ id: "r1" }], loading: false, error: "database is locked" });

    backend.on(command, []);
    await store.getState()[fetch]();
    expect(store.getState().error).toBeNull();
  });

  it("leaves empty filters out and sends the store's own filters to every caller", async () => {
    backend.on("list_customers", []).on("list_sales_orders", []);
    await useCustomerStore.getState().fetchCustomers();
    useCustomerStore.getState().setSearch("bolt");
    await useCustomerStore.getState().fetchCustomers();
    useSalesOrderStore.getState().setStatusFilter("open");
    await useSalesOrderStore.getState().fetchOrders();
    expect(backend.calls.map((c) => c.args)).toEqual([{}, { search: "bolt" }, { statusFilter: "open" }]);
  });

  it("shows loading while the list is on its way", async () => {
    const answer = deferred();
    backend.on("list_vendors", () => answer.promise);
    const load = useVendorStore.getState().fetchVendors();
    expect(useVendorStore.getState().loading).toBe(true);
    answer.resolve([]);
    await load;
    expect(useVendorStore.getState().loading).toBe(false);
  });
});

describe("Open", () => {
  beforeEach(() => {
    backend.on("get_customer_detail", (a) => ({ id: a.id, name: `Customer ${String(a.id)}`, customer_number: "C-1001" }));
  });

  it("switches to the record's view only when another record was shown", async () => {
    useErpStore.getState().navigateToEntity("dashboard", "c1");
    await useCustomerStore.getState().selectCustomer("c1");
    expect(useErpStore.getState().currentView).toBe("dashboard");
    await useCustomerStore.getState().selectCustomer("c2");
    expect(useErpStore.getState()).toMatchObject({ currentView: "customers", selectedEntityId: "c2" });
    expect(useCustomerStore.getState().selectedCustomer).toMatchObject({ id: "c2" });
  });

  it("keeps the previous selection on failure, and an empty id clears the selection and activity", async () => {
    await useCustomerStore.getState().selectCustomer("c1");
    backend.on("get_customer_detail", refuse("Customer not found"));
    await expect(useCustomerStore.getState().selectCustomer("c9")).resolves.toBeUndefined();
    expect(useCustomerStore.getState()).toMatchObject({ selectedCustomer: { id: "c1" }, error: "Customer not found", loading: false });

    useCustomerStore.setState({
      customerActivity: {
        total_revenue: 5, outstanding_ar: 0, open_order_count: 0, last_order_date: null, ytd_sales: 5,
        last_year_sales: 0, avg_pay_days: null, orders: [], invoices: [],
      },
    });
    await useCustomerStore.getState().selectCustomer("");
    expect(useCustomerStore.getState()).toMatchObject({ selectedCustomer: null, customerActivity: null });
    expect(backend.names().filter((n) => n === "get_customer_detail")).toHaveLength(2);
  });

  it("hands the record's id, name and number to a running chain, and to no chain otherwise", async () => {
    await useCustomerStore.getState().selectCustomer("c1");
    expect(chainContext()).toBeNull();
    runChain();
    await useCustomerStore.getState().selectCustomer("c1");
    expect(chainContext()).toEqual({ customer_id: "c1", customer_name: "Customer c1", customer_number: "C-1001" });
  });

  it("picks a part from the loaded list without calling the back end", async () => {
    const part = partRow({ id: "p1", part_number: "P-1" });
    usePartStore.setState({ parts: [part] });
    usePartStore.getState().selectPart("p1");
    expect(usePartStore.getState().selectedPart).toEqual(part);
    usePartStore.getState().selectPart("p2");
    expect(usePartStore.getState().selectedPart).toBeNull();
    expect(backend.calls).toEqual([]);
  });
});

describe("Create, Change and Remove", () => {
  it("a failed create rejects with the text and changes nothing", async () => {
    useVendorStore.setState({ vendors: [vendorRow({ id: "v1" })] });
    backend.on("create_vendor", refuse("Vendor name is required"));
    await expect(useVendorStore.getState().createVendor({ name: "" })).rejects.toBe("Vendor name is required");
    expect(backend.names()).toEqual(["create_vendor"]);
    expect(useVendorStore.getState()).toMatchObject({ vendors: [{ id: "v1" }], error: null });
  });

  it("a create reloads with the active search and hands the new record to a running chain", async () => {
    runChain();
    useCustomerStore.getState().setSearch("bolt");
    backend.on("create_customer", { id: "c7", customer_number: "C-1007" }).on("list_customers", [{ id: "c3", name: "Bolt Co" }]);
    await expect(useCustomerStore.getState().createCustomer({ name: "Nuts Inc" })).resolves.toBe("c7");
    expect(backend.calls[1]).toEqual({ cmd: "list_customers", args: { search: "bolt" } });
    expect(useCustomerStore.getState().customers).toEqual([{ id: "c3", name: "Bolt Co" }]);
    expect(chainContext()).toEqual({ customer_id: "c7", customer_name: "Nuts Inc", customer_number: "C-1007" });
  });

  it("leaves a number the answer lacks out of the chain context", async () => {
    runChain();
    backend.on("create_vendor", { id: "v7" }).on("list_vendors", []);
    await useVendorStore.getState().createVendor({ name: "Steel Ltd" });
    expect(chainContext()).toEqual({ vendor_id: "v7", vendor_name: "Steel Ltd" });
  });

  it("a change reopens the record only when it is the selected one", async () => {
    backend.on("update_quote", null).on("list_quotes", []).on("get_quote_detail", (a) => ({ id: a.id, quote_number: "Q-1" }));
    useQuoteStore.setState({ selectedQuote: quoteDetail("q1") });
    await useQuoteStore.getState().updateQuote({ id: "q2", notes: "x" });
    await useQuoteStore.getState().updateQuote({ id: "q1", notes: "y" });
    expect(backend.names()).toEqual(["update_quote", "list_quotes", "update_quote", "list_quotes", "get_quote_detail"]);
  });

  it("a command that succeeds resolves even when the reload after it fails", async () => {
    useVendorStore.setState({ vendors: [vendorRow({ id: "v1" })] });
    backend.on("update_vendor", null).on("list_vendors", refuse("database is locked"));
    await expect(useVendorStore.getState().updateVendor({ id: "v1", name: "New" })).resolves.toBeUndefined();
    expect(useVendorStore.getState()).toMatchObject({ vendors: [{ id: "v1" }], error: "database is locked" });
  });

  it("deleting the selected vendor clears it; deleting the selected part does not", async () => {
    backend.on("delete_vendor", null).on("list_vendors", []).on("delete_part", null).on("list_parts", []);
    useVendorStore.setState({ selectedVendor: vendorDetail({ id: "v1" }) });
    await useVendorStore.getState().deleteVendor("v2");
    expect(useVendorStore.getState().selectedVendor).toMatchObject({ id: "v1" });
    await useVendorStore.getState().deleteVendor("v1");
    expect(useVendorStore.getState().selectedVendor).toBeNull();

    usePartStore.setState({ selectedPart: partRow({ id: "p1" }) });
    await usePartStore.getState().deletePart("p1");
    expect(usePartStore.getState().selectedPart).toMatchObject({ id: "p1" });
  });

  it("parts, payments and line receipts carry a request key; other writes do not", async () => {
    backend
      .on("create_part", { id: "p9", part_number: "P-9" }).on("list_parts", [])
      .on("record_payment", { ok: true }).on("list_invoices", [])
      .on("receive_native_po_lines", null).on("list_native_pos", [])
      .on("create_vendor", { id: "v1" }).on("list_vendors", []);
    await expect(usePartStore.getState().createPart({ description: "Bolt" })).resolves.toBe("p9");
    await expect(useInvoiceStore.getState().recordPayment("i1", 25)).resolves.toEqual({ ok: true });
    await usePurchaseOrderStore.getState().receivePoLines("po1", [{ line_id: "l1", qty: 2 }]);
    await useVendorStore.getState().createVendor({ name: "V" });
    const keyed = backend.calls.filter((c) => typeof c.args.requestKey === "string").map((c) => c.cmd);
    expect(keyed).toEqual(["create_part", "record_payment", "receive_native_po_lines"]);
  });
});

describe("sales orders", () => {
  beforeEach(() => {
    backend
      .on("get_sales_order_detail", (a) => ({ id: a.id, order_number: "SO-1" }))
      .on("list_sales_orders", [])
      .on("add_so_line", null)
      .on("ship_so_line", null);
  });

  it("adding a line opens that order, switching the view, then reloads the list", async () => {
    useErpStore.getState().navigateToEntity("customers", "c1");
    await useSalesOrderStore.getState().addLine("so1", { part_id: "p1", qty: 2, unit_price: 5 });
    expect(backend.names()).toEqual(["add_so_line", "get_sales_order_detail", "list_sales_orders"]);
    expect(useErpStore.getState()).toMatchObject({ currentView: "sales_orders", selectedEntityId: "so1" });
  });

  it("shipping a line refreshes the open order but not the list", async () => {
    useSalesOrderStore.setState({ selectedOrder: orderDetail("so1") });
    await useSalesOrderStore.getState().shipLine("l1", 3);
    expect(backend.calls).toEqual([
      { cmd: "ship_so_line", args: { input: { line_id: "l1", qty: 3 } } },
      { cmd: "get_sales_order_detail", args: { id: "so1" } },
    ]);
  });

  it("setting the status filter loads nothing by itself", () => {
    useSalesOrderStore.getState().setStatusFilter("open");
    expect(backend.calls).toEqual([]);
  });
});
