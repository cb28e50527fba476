import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import type { VendorBill } from "../purchasing/commands";
import { vendorBillTotals } from "../master_data/vendors/vendorBills";
import { billSummary, useVendorBillStore } from "./vendorBillStore";

const bill = (n: number, status: string, balance: number, due: string | null = null): VendorBill => ({
  id: `b${n}`,
  bill_number: `VB-${1000 + n}`,
  vendor_id: "v1",
  vendor_name: "Bolt Supply",
  status,
  amount: 100,
  balance_due: balance,
  due_date: due,
  created_at: "2030-01-01 00:00:00",
});

let backend: FakeBackend;
beforeEach(() => {
  useVendorBillStore.setState(useVendorBillStore.getInitialState(), true);
  backend = installFakeBackend();
});
afterEach(() => backend.uninstall());

describe("the summary figures", () => {
  it("count the open bills only, overdue by a due date before today", () => {
    const bills = [
      bill(1, "open", 100, "2030-01-09"),
      bill(2, "open", 50.25, "2030-01-10"),
      bill(3, "open", 10),
      bill(4, "paid", 0, "2029-12-01"),
      bill(5, "void", 0, "2029-12-01"),
    ];
    expect(billSummary(bills, "2030-01-10")).toEqual({ outstanding: 160.25, openCount: 3, overdueCount: 1 });
  });

  it("cover every open bill, not only the page the table shows", async () => {
    const many = Array.from({ length: 250 }, (_, i) => bill(i, "open", 2));
    backend.on("list_vendor_bills", (args) => (args.limit === -1 ? many : many.slice(0, 200)));
    await useVendorBillStore.getState().fetchBills();
    const s = useVendorBillStore.getState();
    expect(s.bills).toHaveLength(200);
    expect(s.summary).toMatchObject({ outstanding: 500, openCount: 250 });
    expect(backend.calls.map((c) => c.args)).toEqual([
      { vendorId: null, statusFilter: null, offset: null, limit: null },
      { statusFilter: "open", limit: -1 },
    ]);
  });

  it("of a vendor read all its bills, a failure counting as none", async () => {
    backend.on("list_vendor_bills", Array.from({ length: 230 }, (_, i) => bill(i, "open", 1.5)));
    await expect(vendorBillTotals("v1")).resolves.toEqual({ count: 230, outstanding: 345 });
    expect(backend.calls[0].args).toEqual({ vendorId: "v1", limit: -1 });
    backend.on("list_vendor_bills", refuse("database is locked"));
    await expect(vendorBillTotals("v1")).resolves.toEqual({ count: 0, outstanding: 0 });
  });
});

describe("the bill operations", () => {
  it("a failed fetch keeps the rows and shows the error", async () => {
    backend.on("list_vendor_bills", [bill(1, "open", 5)]);
    await useVendorBillStore.getState().fetchBills();
    backend.on("list_vendor_bills", refuse("database is locked"));
    await useVendorBillStore.getState().fetchBills();
    expect(useVendorBillStore.getState()).toMatchObject({ bills: [bill(1, "open", 5)], error: "database is locked", loading: false });
  });

  it("a refused void says why and fetches nothing", async () => {
    backend.on("void_vendor_bill_with_reversal", refuse("Reverse vendor payments before voiding this bill"));
    await expect(useVendorBillStore.getState().voidBill("b1")).rejects.toThrow(
      "Reverse vendor payments before voiding this bill",
    );
    expect(backend.names()).toEqual(["void_vendor_bill_with_reversal"]);

    backend.on("void_vendor_bill_with_reversal", null).on("list_vendor_bills", []);
    await useVendorBillStore.getState().voidBill("b1");
    expect(backend.names().slice(1)).toEqual(["void_vendor_bill_with_reversal", "list_vendor_bills", "list_vendor_bills"]);
  });

  it("a payment carries a request key and answers the balance left", async () => {
    backend.on("record_bill_payment", 60).on("list_vendor_bills", []);
    await expect(useVendorBillStore.getState().recordPayment("b1", 40, "2030-01-15")).resolves.toBe(60);
    const args = backend.calls[0].args;
    expect(args.input).toEqual({ bill_id: "b1", amount: 40, payment_date: "2030-01-15", note: null });
    expect(typeof args.requestKey).toBe("string");
  });

  it("the aging keeps its figures when its fetch fails", async () => {
    const buckets = [{ bucket: "Current", count: 1, total: 5 }];
    backend.on("get_ap_aging", buckets);
    await useVendorBillStore.getState().fetchApAging();
    backend.on("get_ap_aging", refuse("database is locked"));
    await useVendorBillStore.getState().fetchApAging();
    expect(useVendorBillStore.getState().apAging).toEqual(buckets);
  });
});
