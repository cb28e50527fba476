import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { useErpStore } from "../../stores/erpStore";
import { usePartStore } from "../partStore";
import { useToastStore } from "../../stores/toastStore";
import { firePrefill } from "../../kit/prefill";
import { PartsScreen } from "./PartsScreen";

vi.setConfig({ testTimeout: 30_000 });

const part = (n: number, extra: Record<string, unknown> = {}) => ({
  id: `p${n}`,
  part_number: `P-${1000 + n}`,
  description: `Part ${n}`,
  category: null,
  uom: "EA",
  avg_cost: 2,
  list_price: 5,
  qoh: 12,
  reorder_point: 0,
  preferred_vendor_id: null,
  preferred_vendor_name: null,
  barcode: null,
  is_active: true,
  ...extra,
});
const BOLT = part(1, { description: "Bolt", qoh: 4, reorder_point: 10 });
const GONE = part(2, { description: "Old nut", is_active: false });

let backend: FakeBackend;
beforeEach(() => {
  usePartStore.setState(usePartStore.getInitialState(), true);
  useToastStore.setState({ toasts: [] });
  backend = installFakeBackend();
  backend.on("list_parts", (a) => (a.includeInactive ? [BOLT, GONE] : [BOLT])).on("list_vendors", []).on("get_part_where_used", { sales_orders: [], purchase_orders: [], invoices: [] });
});
afterEach(() => backend.uninstall());

const calls = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const dialog = () => within(screen.getByRole("dialog"));
const rowOf = (text: string) => screen.getByText(text).closest("tr")!;

describe("the parts list", () => {
  it("pages by 200 with one row more asked for, and steps back to the first page", async () => {
    const many = Array.from({ length: 201 }, (_, i) => part(i + 1));
    backend.on("list_parts", (a) => (a.offset === 0 ? many : [part(500)]));
    render(<PartsScreen />);
    // Two hundred rows make a large page: the paging strip is read by its test id, not by a search of
    // every text on it.
    const paging = () => screen.getByTestId("parts-paging");
    const pagingButton = (name: string) => within(paging()).getByRole("button", { name }) as HTMLButtonElement;
    // A draw of two hundred rows can take longer than the usual wait on a busy machine.
    const showing = (text: string) => waitFor(() => expect(paging().querySelector("span")!.textContent).toBe(text), { timeout: 60_000 });
    await showing("Showing 1–200");
    expect(calls("list_parts")[0]).toEqual({ includeInactive: false, offset: 0, limit: 201 });
    expect(document.querySelector('tr[data-demo-id="p201"]')).toBeNull();
    expect(pagingButton("Previous parts").disabled).toBe(true);
    fireEvent.click(pagingButton("Next parts"));
    await showing("Showing 201–201");
    expect(calls("list_parts")[1]).toMatchObject({ offset: 200, limit: 201 });
    expect(pagingButton("Next parts").disabled).toBe(true);
    fireEvent.click(pagingButton("Previous parts"));
    await showing("Showing 1–200");
    expect(calls("list_parts")[2]).toMatchObject({ offset: 0 });
    // Three draws of two hundred rows take long on a busy machine; the test times nothing.
  }, 120_000);

  it("colours a low quantity, and offers only Restore on an inactive row that cannot be opened", async () => {
    render(<PartsScreen />);
    await screen.findByText("Bolt");
    expect(within(rowOf("Bolt")).getByText("4").className).toContain("parts-red");
    fireEvent.click(screen.getByLabelText("Show inactive"));
    await screen.findByText("Old nut");
    const gone = rowOf("Old nut");
    expect(within(gone).getAllByRole("button").map((b) => b.getAttribute("aria-label"))).toEqual(["Restore"]);
    fireEvent.click(gone);
    expect(screen.queryByTestId("part-detail")).toBeNull();
    fireEvent.click(rowOf("Bolt"));
    await screen.findByTestId("part-detail");
    await screen.findByText("Not used in any orders, POs, or invoices.");
  });

  it("puts the safety check's warnings in the delete confirmation", async () => {
    backend.on("check_part_safety", { warnings: ["This part is referenced in 1 BOM(s)."] }).on("delete_part", null);
    render(<PartsScreen />);
    await screen.findByText("Bolt");
    fireEvent.click(within(rowOf("Bolt")).getByRole("button", { name: "Delete" }));
    const confirm = await screen.findByRole("alertdialog");
    expect(within(confirm).getByText("Warning: This part is referenced in 1 BOM(s). This part will be deactivated.")).toBeTruthy();
    fireEvent.click(within(confirm).getByText("Delete"));
    await waitFor(() => expect(calls("delete_part")).toEqual([{ id: "p1" }]));
  });
});

describe("the adjustment dialog", () => {
  it("sends a count as the counted quantity against the quantity shown, and refuses a zero change", async () => {
    backend.on("create_adjustment", 0);
    render(<PartsScreen />);
    await screen.findByText("Bolt");
    fireEvent.click(within(rowOf("Bolt")).getByRole("button", { name: "Adjust" }));
    expect(dialog().getByText("Adjust QOH — P-1001")).toBeTruthy();
    fireEvent.change(dialog().getByLabelText("Qty Change (+ or −)"), { target: { value: "0" } });
    fireEvent.click(dialog().getByText("Save Adjustment"));
    await dialog().findByText("Enter a valid quantity. Physical counts may be zero.");
    expect(calls("create_adjustment")).toEqual([]);

    fireEvent.change(dialog().getByLabelText("Adjustment Type"), { target: { value: "count" } });
    fireEvent.change(dialog().getByLabelText("New Physical Count (qty on hand)"), { target: { value: "0" } });
    fireEvent.click(dialog().getByText("Save Adjustment"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const [sent] = calls("create_adjustment");
    expect({ ...sent, requestKey: typeof sent.requestKey }).toEqual({
      input: { part_id: "p1", adj_type: "count", qty_delta: 0 },
      countedQty: 0,
      expectedQoh: 4,
      requestKey: "string",
    });
  });

  it("shows the back end's refusal inside the dialog, which stays open", async () => {
    backend.on("create_adjustment", refuse("Insufficient stock"));
    render(<PartsScreen />);
    await screen.findByText("Bolt");
    fireEvent.click(within(rowOf("Bolt")).getByRole("button", { name: "Adjust" }));
    fireEvent.change(dialog().getByLabelText("Adjustment Type"), { target: { value: "issue" } });
    fireEvent.change(dialog().getByLabelText("Qty to Issue (will be subtracted)"), { target: { value: "50" } });
    fireEvent.click(dialog().getByText("Save Adjustment"));
    await dialog().findByText("Insufficient stock");
    expect(calls("create_adjustment")[0].input).toEqual({ part_id: "p1", adj_type: "issue", qty_delta: -50 });
  });
});

describe("the purchasing units dialog", () => {
  it("starts from the stored units, shows the conversion as it is typed, and saves the factor as a number", async () => {
    backend.on("get_purchase_units", { purchase_uom: "EA", stock_uom: "EA", stock_per_purchase: 1 }).on("set_purchase_units", null);
    render(<PartsScreen />);
    await screen.findByText("Bolt");
    fireEvent.click(within(rowOf("Bolt")).getByRole("button", { name: "Purchasing units" }));
    expect(dialog().getByText("Purchasing units — P-1001")).toBeTruthy();
    await waitFor(() => expect((dialog().getByLabelText("Purchasing unit") as HTMLInputElement).value).toBe("EA"));
    expect(dialog().getByText("Inventory and manufacturing use EA. Set how this specific material and stock size is purchased.")).toBeTruthy();
    fireEvent.change(dialog().getByLabelText("Purchasing unit"), { target: { value: "" } });
    expect(dialog().getByTestId("units-line").textContent).toBe("1 purchasing unit = 1 EA");
    fireEvent.change(dialog().getByLabelText("Purchasing unit"), { target: { value: "BOX" } });
    fireEvent.change(dialog().getByLabelText("Stock units per purchasing unit (EA)"), { target: { value: "12.5" } });
    expect(dialog().getByTestId("units-line").textContent).toBe("1 BOX = 12.5 EA");
    fireEvent.click(dialog().getByText("Save"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("set_purchase_units")).toEqual([{ partId: "p1", purchaseUom: "BOX", stockPerPurchase: 12.5 }]);
    expect(calls("list_parts")).toHaveLength(1);
  });

  it("shows a refused save inside the dialog, and keeps Save disabled after a failed load", async () => {
    backend.on("get_purchase_units", { purchase_uom: "EA", stock_uom: "EA", stock_per_purchase: 1 }).on("set_purchase_units", refuse("Stock units per purchasing unit must be positive"));
    render(<PartsScreen />);
    await screen.findByText("Bolt");
    fireEvent.click(within(rowOf("Bolt")).getByRole("button", { name: "Purchasing units" }));
    await waitFor(() => expect(dialog().getByRole("button", { name: "Save" })).toBeTruthy());
    fireEvent.change(dialog().getByLabelText("Stock units per purchasing unit (EA)"), { target: { value: "0" } });
    fireEvent.click(dialog().getByText("Save"));
    expect((await dialog().findByRole("alert")).textContent).toBe("Stock units per purchasing unit must be positive");
    fireEvent.click(dialog().getByText("Cancel"));

    backend.on("get_purchase_units", refuse("Part not found"));
    fireEvent.click(within(rowOf("Bolt")).getByRole("button", { name: "Purchasing units" }));
    expect((await dialog().findByRole("alert")).textContent).toBe("Part not found");
    expect(dialog().getByRole("button", { name: "Saving..." }).hasAttribute("disabled")).toBe(true);
  });
});

describe("the part detail", () => {
  it("opens the part another screen names through the navigation store", async () => {
    useErpStore.getState().navigateToEntity("parts", "p1");
    try {
      render(<PartsScreen />);
      await screen.findByTestId("part-detail");
      expect(document.querySelector('tr[data-demo-id="p1"]')?.getAttribute("data-selected")).toBe("true");
    } finally {
      useErpStore.getState().clearSelectedEntity();
    }
  });


  it("lists where the part is used, opens an order from it, and reads lots only on request", async () => {
    backend.on("get_part_where_used", {
      sales_orders: [{ order_id: "so1", order_number: "SO-1001", customer_name: "Acme", qty: 3, unit_price: 5, line_total: 15, status: "open" }],
      purchase_orders: [{ purchase_uom: "BOX", po_id: "po1", po_number: "PO-1001", vendor_name: "Steel Co", qty_ordered: 4, qty_received: 1, unit_cost: 2, status: "sent" }],
      invoices: [],
    });
    backend.on("list_lots_for_part", refuse("Part not found"));
    render(<PartsScreen />);
    await screen.findByText("Bolt");
    fireEvent.click(rowOf("Bolt"));
    const pos = await screen.findByTestId("used-purchase-orders");
    expect(within(pos).getByText("Purchase Orders (1)")).toBeTruthy();
    expect([...pos.querySelectorAll("tbody td")].map((td) => td.textContent)).toEqual(["PO-1001", "Steel Co", "4 BOX", "1 BOX", "$2.00 / BOX"]);
    expect(screen.queryByTestId("used-invoices")).toBeNull();
    expect(screen.getByTestId("tile-QOH").className).toContain("rec-tone--orange");
    expect(calls("list_lots_for_part")).toEqual([]);
    fireEvent.click(screen.getByText("Load Lots"));
    await screen.findByText("No lot records for this part.");
    expect(screen.getByText("Refresh", { selector: "[data-testid=part-lots] button" })).toBeTruthy();

    fireEvent.click(within(screen.getByTestId("used-sales-orders")).getByText("SO-1001"));
    expect(useErpStore.getState()).toMatchObject({ currentView: "sales_orders", selectedEntityId: "so1" });
  });
});

describe("a scanned prefill", () => {
  it("opens the new-part form filled with the given fields", async () => {
    render(<PartsScreen />);
    await screen.findByText("Bolt");
    act(() => firePrefill("parts", { description: "Hinge", avg_cost: 1.25, qoh: 0, barcode: "0042", uom: null }));
    expect(dialog().getByText("New Part")).toBeTruthy();
    const value = (label: string) => (dialog().getByLabelText(label) as HTMLInputElement).value;
    expect([value("Description"), value("Avg Cost"), value("Qty on Hand"), value("Barcode"), value("Unit of Measure")]).toEqual(["Hinge", "1.25", "0", "0042", "EA"]);
  });

  it.each([
    ["the number of a loaded part", { part_number: "P-1001" }, "Adjust QOH — P-1001"],
    ["a number not loaded", { part_number: "P-9999" }, null],
    ["no number", {}, null],
  ])("for adjustments with %s opens that part's adjustment or nothing", async (_, fields, title) => {
    render(<PartsScreen />);
    await screen.findByText("Bolt");
    act(() => firePrefill("adjustments", fields));
    if (title) expect(dialog().getByText(title)).toBeTruthy();
    else expect(screen.queryByRole("dialog")).toBeNull();
  });
});
