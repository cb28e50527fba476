import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { useToastStore } from "../../stores/toastStore";
import { useVendorStore } from "../vendorStore";
import { VendorsScreen } from "./VendorsScreen";

vi.setConfig({ testTimeout: 30_000 });

const STEEL = { id: "v1", vendor_code: "V-1001", name: "Steel Co", email: null, phone: "555", terms: "Net 30", is_active: true };
const DETAIL = { ...STEEL, address: "9 Mill Rd", lead_time_days: 14, created_at: "2026-01-02 08:00:00", contacts: [] as unknown[] };
const ACTIVITY = { ytd_spend: 1234.5, last_year_spend: 0, total_po_count: 2, avg_lead_days: 2.25, last_po_date: "2026-05-01 09:00:00" };

let backend: FakeBackend;
beforeEach(() => {
  useVendorStore.setState(useVendorStore.getInitialState(), true);
  useToastStore.setState({ toasts: [] });
  backend = installFakeBackend();
  backend.on("list_vendors", [STEEL]).on("get_vendor_detail", () => DETAIL).on("get_vendor_activity", ACTIVITY);
});
afterEach(() => backend.uninstall());

const calls = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const dialog = () => within(screen.getByRole("dialog"));

async function open() {
  render(<VendorsScreen />);
  await screen.findByText("Steel Co");
}

describe("the vendors screen", () => {
  it("sends the whole days of a lead time and leaves an empty one out", async () => {
    backend.on("create_vendor", { id: "v2", vendor_code: "V-1002" }).on("update_vendor", null);
    await open();
    fireEvent.click(screen.getByText("+ New Vendor"));
    fireEvent.change(dialog().getByLabelText("Name *"), { target: { value: "Bolt Bros" } });
    fireEvent.change(dialog().getByLabelText("Lead Time (days)"), { target: { value: "2.5" } });
    fireEvent.click(dialog().getByText("Create"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("create_vendor")).toEqual([{ input: { name: "Bolt Bros", lead_time_days: 2 } }]);
    expect(useToastStore.getState().toasts[0].message).toBe('Vendor "Bolt Bros" created');

    fireEvent.click(screen.getByRole("button", { name: "Edit" }));
    expect((dialog().getByLabelText("Lead Time (days)") as HTMLInputElement).value).toBe("");
    fireEvent.click(dialog().getByText("Save"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(calls("update_vendor")).toEqual([{ input: { id: "v1", name: "Steel Co", phone: "555", terms: "Net 30" } }]);
  });

  it("shows the warnings of the check in the confirmation and deactivates on Delete", async () => {
    backend.on("check_vendor_safety", { warnings: ["1 open purchase order(s) exist for this vendor."], blocking: false });
    backend.on("delete_vendor", refuse("Vendor not found"));
    await open();
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    const confirm = await screen.findByRole("alertdialog", { name: "Delete Vendor" });
    expect(within(confirm).getByText("Warning: 1 open purchase order(s) exist for this vendor. This vendor will be deactivated.")).toBeTruthy();
    fireEvent.click(within(confirm).getByText("Delete"));
    // A refused deactivation is not lost: it shows as the screen's error.
    expect((await screen.findByRole("alert")).textContent).toBe("Vendor not found");
  });

  it("shows the detail with its figures, and adds and removes contacts", async () => {
    backend.on("create_contact", (a) => {
      DETAIL.contacts = [{ id: "k1", first_name: "Ann", last_name: null, title: "Buyer", email: null, phone: null, is_primary: true }];
      return a;
    });
    backend.on("delete_contact", null);
    await open();
    fireEvent.click(screen.getByText("Steel Co"));
    const detail = await screen.findByTestId("vendor-detail");
    expect(within(detail).getByText("14 days")).toBeTruthy();
    expect(within(detail).getByText("9 Mill Rd")).toBeTruthy();
    expect(within(await screen.findByTestId("tile-Avg Lead Days")).getByText("2.3d")).toBeTruthy();
    expect(within(screen.getByTestId("tile-YTD Spend")).getByText("$1,234.50")).toBeTruthy();
    expect(within(screen.getByTestId("tile-Last PO")).getByText("2026-05-01")).toBeTruthy();
    expect(screen.getByText("No contacts yet.")).toBeTruthy();

    fireEvent.click(screen.getByText("+ Add"));
    fireEvent.click(dialog().getByText("Add"));
    await act(async () => undefined);
    expect(calls("create_contact")).toEqual([]);
    fireEvent.change(dialog().getByLabelText("First Name *"), { target: { value: "Ann" } });
    fireEvent.change(dialog().getByLabelText("Title"), { target: { value: "Buyer" } });
    fireEvent.click(dialog().getByText("Add"));
    await screen.findByText("Contacts (1)");
    expect(calls("create_contact")).toEqual([{ input: { vendor_id: "v1", first_name: "Ann", title: "Buyer", is_primary: false } }]);

    fireEvent.click(screen.getByText("Remove"));
    fireEvent.click(within(screen.getByRole("alertdialog", { name: "Remove Contact" })).getByText("Remove"));
    await waitFor(() => expect(calls("delete_contact")).toEqual([{ id: "k1" }]));
  });

  it("leaves the figures out when the activity cannot be read", async () => {
    backend.on("get_vendor_activity", refuse("no such table: native_purchase_orders"));
    await open();
    fireEvent.click(screen.getByText("Steel Co"));
    await screen.findByTestId("vendor-detail");
    await act(async () => undefined);
    expect(screen.queryByTestId("tile-YTD Spend")).toBeNull();
  });

  it("counts the vendor's own orders and bills in the purchasing tiles; a failed list counts as none", async () => {
    backend
      .on("list_native_pos", [
        { id: "po1", vendor_id: "v1", status: "draft" },
        { id: "po2", vendor_id: "v1", status: "received" },
        { id: "po3", vendor_id: "v1", status: "cancelled" },
        { id: "po4", vendor_id: "v1", status: "sent" },
      ])
      .on("list_vendor_bills", [
        { id: "b1", balance_due: 40.5 },
        { id: "b2", balance_due: 0 },
      ]);
    await open();
    fireEvent.click(screen.getByText("Steel Co"));
    const value = (label: string) => screen.getByTestId(`tile-${label}`).querySelector(".hv-stat__value")!.textContent;
    await screen.findByTestId("tile-Total POs");
    expect(["Total POs", "Open POs", "Total Bills", "AP Outstanding"].map(value)).toEqual(["4", "2", "2", "$40.50"]);
    expect(calls("list_native_pos")).toEqual([{ vendorId: "v1", statusFilter: null }]);
    expect(calls("list_vendor_bills")[0]).toMatchObject({ vendorId: "v1" });

    backend.on("list_native_pos", refuse("database is locked"));
    fireEvent.click(screen.getByRole("button", { name: "Close panel" }));
    fireEvent.click(screen.getByText("Steel Co"));
    await waitFor(() => expect(calls("list_native_pos")).toHaveLength(2));
    await screen.findByTestId("tile-Total POs");
    expect(["Total POs", "Open POs", "Total Bills", "AP Outstanding"].map(value)).toEqual(["0", "0", "2", "$40.50"]);
  });
});
