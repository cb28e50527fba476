import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useCompanyStore } from "../master_data/companyStore";
import { useToastStore } from "../stores/toastStore";
import { useWorkOrderStore } from "./workOrderStore";
import { installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { WorkOrdersScreen } from "./WorkOrdersScreen";
import { company } from "../test/records";

vi.setConfig({ testTimeout: 30_000 });

const today = new Date().toISOString().slice(0, 10);
const yesterday = new Date(Date.now() - 86_400_000).toISOString().slice(0, 10);

const LIST = [
  { id: "w1", wo_number: "WO-1002", bom_id: "b1", bom_name: "BOM-1001", output_part_id: "p1", output_part_number: "FRAME", qty_to_produce: 1250, status: "in_progress", created_at: "2026-12-01T09:00:00Z" },
  { id: "w0", wo_number: "WO-1001", bom_id: "b1", bom_name: "BOM-1001", output_part_id: "p1", output_part_number: "FRAME", qty_to_produce: 2, status: "draft", created_at: "" },
];
const detailOf = (id: string, extra: Record<string, unknown> = {}) => ({
  ...LIST.find((w) => w.id === id),
  notes: null,
  started_at: null,
  completed_at: null,
  scheduled_start: null,
  scheduled_end: null,
  due_date: null,
  priority: 0,
  work_center: "",
  operations: [],
  job_cost: null,
  ...extra,
});
const op = (id: string, status: string, actual_hours: number) => ({
  id, operation_name: `Op ${id}`, work_center: "", estimated_hours: 1.5, actual_hours, labor_rate: 40, status, sort_order: 10, started_at: null, completed_at: null,
});

let backend: FakeBackend;
let details: Record<string, Record<string, unknown>>;
beforeEach(() => {
  useWorkOrderStore.setState({ workOrders: [], search: "", statusFilter: "", loading: false, error: null });
  useToastStore.setState({ toasts: [] });
  details = { w1: detailOf("w1"), w0: detailOf("w0") };
  backend = installFakeBackend()
    .on("list_work_orders", LIST)
    .on("list_boms", [{ id: "b1", bom_number: "BOM-1001", output_part_number: "FRAME", output_part_description: "Welded frame" }])
    .on("get_company", { name: "Harrow Wire Works" })
    .on("get_production_history", [])
    .on("get_work_order_detail", (a) => details[a.id as string]);
});
afterEach(() => backend.uninstall());

const settle = () =>
  act(async () => {
    for (let i = 0; i < 8; i++) await Promise.resolve();
  });
const click = async (el: Element) => {
  fireEvent.click(el);
  await settle();
};
const button = (name: string, within_: HTMLElement = document.body) => within(within_).getByRole("button", { name });
const argsOf = (cmd: string) => backend.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
const rows = (testId: string) => screen.queryAllByTestId(testId).map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent));
const toasts = () => useToastStore.getState().toasts.map((t) => [t.type, t.message]);
async function renderScreen() {
  render(<WorkOrdersScreen />);
  await settle();
}
async function openRow(index: number) {
  await click(screen.getAllByTestId("wo-row")[index]);
  return screen.getByTestId("wo-detail");
}

describe("the work order list", () => {
  it("lists work orders with their badges, sends no empty filter, and filters by status at once", async () => {
    await renderScreen();
    expect(argsOf("list_work_orders")).toEqual([{}]);
    expect(argsOf("list_boms")).toEqual([{}]);
    expect(rows("wo-row")).toEqual([
      ["WO-1002", "BOM-1001", "FRAME", "1,250", "in progress", "2026-12-01"],
      ["WO-1001", "BOM-1001", "FRAME", "2", "draft", "—"],
    ]);
    expect(screen.getAllByTestId("wo-row")[0].getAttribute("data-demo-id")).toBe("w1");

    fireEvent.change(screen.getByLabelText("Status"), { target: { value: "in_progress" } });
    await settle();
    fireEvent.change(screen.getByPlaceholderText("Search work orders..."), { target: { value: "frame" } });
    await click(button("Search"));
    fireEvent.change(screen.getByLabelText("Status"), { target: { value: "" } });
    await settle();
    expect(argsOf("list_work_orders").slice(1)).toEqual([{ statusFilter: "in_progress" }, { search: "frame", statusFilter: "in_progress" }, { search: "frame" }]);
  });

  it("says how to begin when there are none, and shows a failed list in the banner", async () => {
    backend.on("list_work_orders", []);
    await renderScreen();
    expect(screen.getByText('No work orders yet. Click "+ New Work Order" to create one.')).toBeTruthy();
    // A search that finds nothing is not an empty list.
    fireEvent.change(screen.getByPlaceholderText("Search work orders..."), { target: { value: "frame" } });
    await click(button("Search"));
    expect(screen.getByText("No work orders match this search or status.")).toBeTruthy();
    expect(screen.queryByText('No work orders yet. Click "+ New Work Order" to create one.')).toBeNull();
    backend.on("list_work_orders", refuse("database is locked"));
    await click(button("Refresh"));
    expect(screen.getByTestId("wo-banner").textContent).toBe("database is locked");
  });

  it("creates from a BOM with the quantity as a number, keeps a refusal in the open dialog, and opens what it made", async () => {
    details.w9 = { ...detailOf("w1"), id: "w9", wo_number: "WO-1003", status: "draft" };
    let made = 0;
    backend.on("create_work_order", (a) => {
      made += 1;
      return made === 1 ? refuse("BOM not found")(a) : { id: "w9", wo_number: "WO-1003" };
    });
    await renderScreen();
    const opener = button("+ New Work Order");
    expect(opener.getAttribute("data-cl-action")).toBe("wo-new");
    await click(opener);
    const dialog = screen.getByRole("dialog", { name: "New Work Order" });
    await click(within(dialog).getByRole("button", { name: "Create" }));
    expect(argsOf("create_work_order")).toEqual([]);
    expect(within(dialog).getByText("BOM is required")).toBeTruthy();

    fireEvent.change(within(dialog).getByLabelText("BOM *"), { target: { value: "b1" } });
    expect(within(dialog).getByTestId("wo-new-bom-part").textContent).toBe("Builds Welded frame");
    // A quantity the back end would refuse is refused in the form's words, and nothing is sent.
    for (const qty of ["0", "-2"]) {
      fireEvent.change(within(dialog).getByLabelText(/Qty to Produce/), { target: { value: qty } });
      await click(within(dialog).getByRole("button", { name: "Create" }));
      expect(within(dialog).getByTestId("dialog-error").textContent).toBe("Qty to Produce must be a number greater than 0");
    }
    expect(argsOf("create_work_order")).toEqual([]);
    fireEvent.change(within(dialog).getByLabelText(/Qty to Produce/), { target: { value: "4" } });
    await click(within(dialog).getByRole("button", { name: "Create" }));
    expect(within(dialog).getByTestId("dialog-error").textContent).toBe("BOM not found");
    expect(screen.getByRole("dialog", { name: "New Work Order" })).toBeTruthy();
    await click(within(dialog).getByRole("button", { name: "Create" }));
    expect(argsOf("create_work_order")[1]).toEqual({ input: { bom_id: "b1", qty_to_produce: 4 } });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByTestId("wo-banner")).toBeNull();
    expect(toasts()).toContainEqual(["success", "Work order WO-1003 created"]);
    expect(argsOf("get_work_order_detail").at(-1)).toEqual({ id: "w9" });
    expect(await screen.findByTestId("wo-detail")).toBeTruthy();
  });
});

describe("the open work order", () => {
  it("asks before starting, starts, and shows the refreshed work order; a refusal goes to the banner", async () => {
    backend.on("start_work_order", (a) => {
      details.w0 = { ...details.w0, status: "in_progress", started_at: "2026-12-16T08:00:00Z" };
      return a.id === "w0" ? null : refuse("no");
    });
    await renderScreen();
    const detail = await openRow(1);
    expect(within(detail).queryByRole("button", { name: "Start" })).toBeTruthy();
    // A draft cannot be completed: Complete is offered once it has started.
    expect(within(detail).queryByRole("button", { name: "Complete" })).toBeNull();
    await click(button("Start", detail));
    const ask = screen.getByRole("alertdialog", { name: "Start Work Order" });
    expect(within(ask).getByText("Mark this work order as in progress?")).toBeTruthy();
    await click(within(ask).getByRole("button", { name: "Start" }));
    expect(argsOf("start_work_order")).toEqual([{ id: "w0" }]);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(within(screen.getByTestId("wo-detail")).queryByRole("button", { name: "Start" })).toBeNull();
    expect(within(screen.getByTestId("wo-detail")).queryByRole("button", { name: "Complete" })).toBeTruthy();
    expect(screen.getByTestId("wo-tile-Started").textContent).toBe("Started2026-12-16");

    backend.on("cancel_work_order", refuse("Cannot cancel work order with status 'complete'"));
    await click(button("Cancel", screen.getByTestId("wo-detail")));
    const cancel = screen.getByRole("alertdialog", { name: "Cancel Work Order" });
    await click(within(cancel).getByRole("button", { name: "Cancel WO" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.getByTestId("wo-banner").textContent).toBe("Cannot cancel work order with status 'complete'");
  });

  it("shows a due date before today in red, not today's, saves an edited one and never an emptied one", async () => {
    details.w1 = detailOf("w1", { due_date: yesterday });
    details.w0 = detailOf("w0", { due_date: today });
    backend.on("update_work_order", (a) => {
      details.w0 = { ...details.w0, due_date: (a.input as { due_date: string }).due_date };
      return null;
    });
    await renderScreen();
    await openRow(0);
    expect(screen.getByTestId("wo-due-date").className).toBe("wo-bad");
    await openRow(1);
    expect(screen.getByTestId("wo-due-date").className).toBe("");

    await click(button("Edit"));
    fireEvent.change(screen.getByLabelText("Due date"), { target: { value: "" } });
    expect(button("Save").hasAttribute("disabled")).toBe(true);
    fireEvent.change(screen.getByLabelText("Due date"), { target: { value: "2027-03-01" } });
    await click(button("Save"));
    expect(argsOf("update_work_order")).toEqual([{ id: "w0", input: { due_date: "2027-03-01" } }]);
    expect(screen.getByTestId("wo-due-date").textContent).toBe("2027-03-01");
    expect(toasts()).toContainEqual(["success", "Due date saved"]);
  });

  it("completes an operation with its booked hours at once, else asks with the estimate; records hours, refusing them in the prompt", async () => {
    let operations = [op("a", "in_progress", 2.25), op("b", "in_progress", 0), op("c", "pending", 0)];
    backend
      .on("get_wo_operations", () => operations)
      .on("complete_wo_operation", (a) => {
        operations = operations.map((o) => (o.id === a.operationId ? { ...o, status: "complete", actual_hours: a.actualHours as number } : o));
        return null;
      })
      .on("record_wo_labor", refuse("hours must be positive"));
    await renderScreen();
    await openRow(0);
    await click(button("Operations"));
    const card = screen.getByTestId("wo-operations");
    expect(within(card).getByText("Operations (3)")).toBeTruthy();

    const [first, second] = within(card).getAllByTestId("wo-operation-row");
    await click(within(first).getByRole("button", { name: "Complete" }));
    expect(argsOf("complete_wo_operation")).toEqual([{ operationId: "a", actualHours: 2.25 }]);
    expect(screen.queryByRole("dialog")).toBeNull();

    await click(within(second).getByRole("button", { name: "Complete" }));
    const ask = screen.getByRole("dialog");
    expect((within(ask).getByLabelText("Actual hours to complete:") as HTMLInputElement).value).toBe("1.5");
    await click(within(ask).getByRole("button", { name: "Complete" }));
    expect(argsOf("complete_wo_operation")[1]).toEqual({ operationId: "b", actualHours: 1.5 });
    expect(rows("wo-operation-row").map((r) => r[6])).toEqual(["complete", "complete", "pending"]);

    expect(toasts()).toContainEqual(["success", "Op b completed"]);

    // Hours not above 0 are refused in the prompt before anything is sent; the back end's refusal shows there too.
    const third = screen.getAllByTestId("wo-operation-row")[2];
    await click(within(third).getByRole("button", { name: "Record Hours" }));
    const prompt = screen.getByRole("dialog");
    for (const typed of ["", "-2"]) {
      fireEvent.change(within(prompt).getByLabelText("Record hours:"), { target: { value: typed } });
      await click(within(prompt).getByRole("button", { name: "Save" }));
      expect(within(prompt).getByTestId("dialog-error").textContent).toBe("Enter the hours worked, more than 0");
    }
    expect(argsOf("record_wo_labor")).toEqual([]);
    fireEvent.change(within(prompt).getByLabelText("Record hours:"), { target: { value: "3" } });
    await click(within(prompt).getByRole("button", { name: "Save" }));
    expect(argsOf("record_wo_labor")).toEqual([{ operationId: "c", hours: 3 }]);
    expect(within(prompt).getByTestId("dialog-error").textContent).toBe("hours must be positive");
    expect(toasts().filter(([kind]) => kind === "error")).toEqual([]);
  });

  it("reads the shown job cost again after hours are booked and after a detail change made beside the panel", async () => {
    let labor = 0;
    const cost = () => ({ material_cost: 10, labor_cost: labor, overhead_cost: 0, total_cost: 10 + labor, cost_per_unit: 0 });
    backend
      .on("get_wo_operations", [op("c", "in_progress", 0)])
      .on("get_wo_job_cost", cost)
      .on("record_wo_labor", (a) => {
        labor += (a.hours as number) * 40;
        return null;
      });
    await renderScreen();
    await openRow(0);
    await click(button("Job Cost"));
    const laborTile = () => within(screen.getByTestId("wo-job-cost")).getByText("Labor").parentElement?.textContent;
    expect(laborTile()).toBe("Labor$0.00");

    await click(button("Operations"));
    await click(button("Record Hours"));
    fireEvent.change(screen.getByLabelText("Record hours:"), { target: { value: "2" } });
    await click(within(screen.getByRole("dialog")).getByRole("button", { name: "Save" }));
    expect(laborTile()).toBe("Labor$80.00");

    // A production report beside the panel fetches the work order again; the shown cards follow it.
    labor = 120;
    const before = argsOf("get_wo_operations").length;
    details.w1 = { ...details.w1 };
    await click(within(screen.getByTestId("wo-detail")).getByRole("button", { name: "Edit" }));
    fireEvent.change(screen.getByLabelText("Due date"), { target: { value: "2027-03-01" } });
    backend.on("update_work_order", null);
    await click(button("Save"));
    expect(laborTile()).toBe("Labor$120.00");
    expect(argsOf("get_wo_operations").length).toBe(before + 1);
  });

  it("reorders shortages with a toast and lists the new orders, then names them as already on order; the rates box starts unticked on each opening", async () => {
    let runs = 0;
    const po = { po_id: "po1", po_number: "PO-1001", vendor_name: "Steel Supply", line_count: 1 };
    backend
      .on("analyze_shortages", () => [
        { part_id: "p2", part_number: "TUBE", required_qty: 50, qoh: 20, shortage: 30, preferred_vendor_id: "v1", preferred_vendor_name: null },
      ])
      .on("generate_shortage_pos", () => (++runs === 1 ? [po] : []))
      .on("list_shortage_pos", () => ({ orders: runs > 0 ? [po] : [], on_order: [{ part_id: "p2", on_order: runs > 0 ? 30 : 0 }] }));
    await renderScreen();
    const detail = await openRow(0);
    await click(button("Shortages", detail));
    expect(rows("wo-shortage-row")).toEqual([["TUBE", "50", "20", "30", "—", "—"]]);
    expect(screen.getByText("1 part(s) short")).toBeTruthy();
    await click(button("Auto-Reorder", detail));
    expect(argsOf("generate_shortage_pos")[0]).toEqual({ woId: "w1", requestKey: expect.any(String) });
    expect(screen.getByTestId("wo-generated-pos").textContent).toBe("Generated POs:PO-1001 — Steel Supply (1 line)");
    // The card is read again: the shortage is on order now.
    expect(rows("wo-shortage-row")).toEqual([["TUBE", "50", "20", "30", "30", "—"]]);
    expect(screen.getByText("1 part(s) on order")).toBeTruthy();
    expect(screen.queryByText("1 part(s) short")).toBeNull();
    await click(button("Auto-Reorder", detail));
    expect(toasts()).toEqual([
      ["success", "Created 1 PO(s) for shortages"],
      ["info", "Shortages already on order: PO-1001"],
    ]);
    expect(screen.getByTestId("wo-generated-pos").textContent).toBe("Already on order:PO-1001 — Steel Supply (1 line)");

    const rates = () => screen.getByLabelText("Include rates on traveler") as HTMLInputElement;
    fireEvent.click(rates());
    expect(rates().checked).toBe(true);
    await openRow(0);
    expect(rates().checked).toBe(false);
    expect(screen.queryByTestId("wo-shortages")).toBeNull();
  });
});

describe("the Gantt view", () => {
  it("fetches the schedule on entering, keeps the last rows when a fetch fails, and draws nothing for none", async () => {
    backend.on("list_work_orders_for_gantt", [{ id: "w1", wo_number: "WO-1002", output_part_number: "FRAME", status: "in_progress", scheduled_start: null, scheduled_end: null, started_at: null, completed_at: null }]);
    await renderScreen();
    await click(button("Gantt View"));
    expect(argsOf("list_work_orders_for_gantt")).toEqual([{}]);
    expect(button("Gantt View").getAttribute("aria-pressed")).toBe("true");
    expect(screen.getAllByTestId("gantt-row").map((g) => g.getAttribute("data-wo"))).toEqual(["WO-1002"]);

    backend.on("list_work_orders_for_gantt", refuse("database is locked")).on("list_work_orders", [LIST[0]]);
    await click(button("Refresh"));
    expect(argsOf("list_work_orders_for_gantt")).toHaveLength(2);
    expect(screen.getAllByTestId("gantt-row")).toHaveLength(1);
    expect(screen.queryByTestId("wo-banner")).toBeNull();

    backend.on("list_work_orders_for_gantt", []);
    await click(button("List View"));
    await click(button("Gantt View"));
    expect(screen.getByTestId("wo-gantt").textContent).toBe("No work orders to display in Gantt view.");
  });
});

describe("printing the job traveler", () => {
  const parts = [
    { id: "p1", part_number: "FRAME", description: "Welded frame", uom: "ea" },
    { id: "p1x", part_number: "FRAME-2", description: "Other", uom: "box" },
    { id: "p2", part_number: "TUBE", description: "Steel tube", uom: "ft" },
  ];
  beforeEach(() => {
    backend
      .on("get_wo_operations", [])
      .on("get_wo_pick_list", [
        { component_part_id: "p2", part_number: "TUBE", description: "Steel tube", qty_required: 4, qoh: 9, shortfall: 0 },
        { component_part_id: "p3", part_number: "GONE", description: null, qty_required: 1, qoh: 0, shortfall: 1 },
      ])
      .on("list_parts", (a) => parts.filter((p) => p.part_number.startsWith(String(a.search))))
      .on("save_export_file", (a) => `/docs/PDFs/work_orders/${String(a.filename)}`)
      .on("open_file", null);
  });

  it("needs the company record, then saves the traveler under the work order's number and says so", async () => {
    useCompanyStore.setState({ company: null });
    backend.on("get_company", refuse("no company"));
    await renderScreen();
    const detail = await openRow(0);
    await click(button("Print Traveler", detail));
    expect(toasts()).toEqual([["error", "Company info not loaded"]]);
    expect(argsOf("get_wo_operations")).toEqual([]);

    useCompanyStore.setState({ company: company({ name: "Harrow Wire Works" }) });
    await click(button("Print Traveler", detail));
    // The PDF library loads on the first print.
    await vi.waitFor(() => expect(argsOf("open_file")).toHaveLength(1));
    expect(argsOf("get_wo_operations")).toEqual([{ woId: "w1" }]);
    expect(argsOf("get_wo_pick_list")).toEqual([{ id: "w1" }]);
    // The output part first, then each component, inactive ones included.
    expect(argsOf("list_parts")).toEqual([
      { search: "FRAME", includeInactive: true },
      { search: "TUBE", includeInactive: true },
      { search: "GONE", includeInactive: true },
    ]);
    const [saved] = argsOf("save_export_file");
    expect([saved.filename, saved.kind]).toEqual(["WO-1002-traveler.pdf", "work_order_pdf"]);
    expect(argsOf("open_file")).toEqual([{ path: "/docs/PDFs/work_orders/WO-1002-traveler.pdf" }]);
    expect(toasts()[1]).toEqual(["success", "Traveler saved: WO-1002-traveler.pdf"]);
  });

  it("shows a failure to save as an error toast and says nothing was saved", async () => {
    useCompanyStore.setState({ company: company({ name: "Harrow Wire Works" }) });
    backend.on("save_export_file", refuse("Permission denied"));
    await renderScreen();
    const detail = await openRow(0);
    await click(button("Print Traveler", detail));
    await vi.waitFor(() => expect(toasts()).toEqual([["error", "Permission denied"]]));
    expect(button("Print Traveler", detail).hasAttribute("disabled")).toBe(false);
  });
});
