import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useConnectionStore, DEFAULT_CONNECTION } from "../../../../stores/connectionStore";
import { useCustomerStore } from "../../../../master_data/customerStore";
import { useInvoiceStore } from "../../../../sales/invoiceStore";
import { usePartStore } from "../../../../master_data/partStore";
import { installFakeBackend, refuse, type FakeBackend } from "../../../../test/fakeBackend";
import { runGraph } from "../../../../chains/engine";
import type { GraphNode, NodeConfig } from "../../../../chains/types";
import { NodeConfigEditor } from "./NodeConfigEditor";
import { UNREADABLE_LINES } from "./LineEditor";

let backend: FakeBackend;
const CUSTOMERS = [
  { id: "c1", customer_number: "C-1001", name: "Acme Tools", is_active: true },
  { id: "c2", customer_number: "C-1002", name: "Gone Ltd", is_active: false },
];
const PARTS = [
  { id: "p1", part_number: "BOLT-10", description: "Hex bolt M10", is_active: true },
  { id: "p2", part_number: "NUT-10", description: "", is_active: true },
];
const INVOICES = [{ id: "i1", invoice_number: "INV-1001", customer_name: "Acme Tools", total: 150, balance_due: 150 }];

beforeEach(() => {
  backend = installFakeBackend()
    .on("list_customers", CUSTOMERS)
    .on("list_vendors", [{ id: "v1", vendor_code: "V-1001", name: "Steel Co", is_active: true }])
    .on("list_parts", PARTS)
    .on("list_invoices", INVOICES)
    .on("list_boms", [{ id: "b1", bom_number: "BOM-1002", output_part_number: "BIKE" }])
    .on("list_sales_orders", [{ id: "so1", order_number: "SO-1001", customer_name: "Acme Tools" }])
    .on("list_native_pos", [{ id: "po1", po_number: "PO-1001", vendor_name: "Steel Co" }])
    .on("list_work_orders", [{ id: "w1", wo_number: "WO-1001", output_part_number: "FRAME" }])
    .on("get_purchase_units", { purchase_uom: "BOX", stock_uom: "EA", stock_per_purchase: 12 });
  useCustomerStore.setState({ customers: [], search: "" });
  usePartStore.setState({ parts: [], search: "" });
  useInvoiceStore.setState({ invoices: [], search: "" });
  useConnectionStore.setState({ ...DEFAULT_CONNECTION });
});
afterEach(() => {
  backend.uninstall();
  vi.unstubAllGlobals();
});

const settle = () =>
  act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });

/** Renders the editor over a node that takes every write, as the inspector does; `node()` is the node now. */
function mount(type: string, extra: Partial<GraphNode> = {}) {
  let current: GraphNode = { id: "n-1", type, label: type, x: 0, y: 0, ports: [], ...extra };
  const writes: Partial<GraphNode>[] = [];
  function Inspector() {
    const [node, setNode] = useState(current);
    current = node;
    return (
      <NodeConfigEditor
        node={node}
        onChange={(patch) => {
          writes.push(patch);
          setNode((n) => ({ ...n, ...patch }));
        }}
      />
    );
  }
  render(<Inspector />);
  return { node: () => current, writes };
}

const select = (label: string) => screen.getByLabelText(label) as HTMLSelectElement;
const input = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const choose = (label: string, value: string) => fireEvent.change(select(label), { target: { value } });
const type = (label: string, value: string) => fireEvent.change(input(label), { target: { value } });
const optionTexts = (el: HTMLSelectElement) => Array.from(el.options).map((o) => o.text);
const action = (command: string, params: Record<string, string>): Partial<GraphNode> => ({ config: { action: { command, params } } });

describe("the action editor", () => {
  it("starts a chosen command from its sample params and empties them for the next command", async () => {
    const { node } = mount("action");
    expect(select("Command").value).toBe("");
    expect(optionTexts(select("Command"))).toContain("(select action)");

    choose("Command", "create_part");
    expect(node().config?.action).toEqual({
      command: "create_part",
      params: { part_number: "WIDGET-001", description: "Standard Widget Assembly", uom: "EA" },
    });
    expect(input("Description").value).toBe("Standard Widget Assembly");
    expect(select("Unit of measure").value).toBe("EA");

    choose("Command", "send_native_po");
    expect(node().config?.action).toEqual({ command: "send_native_po", params: {} });
    expect(screen.queryByLabelText("Description")).toBeNull();
    expect(select("Record").value).toBe("");
    await settle();
  });

  it("fills a new customer or vendor with a sample company and keeps the node's other members", () => {
    const { node } = mount("action", { config: { wait: { key: "F1", message: "x" } } as NodeConfig });
    choose("Command", "create_vendor");
    const params = node().config?.action?.params ?? {};
    expect(Object.keys(params)).toEqual(["name", "email", "phone"]);
    expect(params.email).toMatch(/^[^@\s]+@[^@\s]+\.[a-z]+$/);
    expect(node().config?.wait).toEqual({ key: "F1", message: "x" });
    type("Name", "Brass Works");
    expect(node().config?.action?.params).toEqual({ ...params, name: "Brass Works" });
  });

  it.each([
    ["create_adjustment", "Quantity"],
    ["record_payment", "Amount"],
    ["create_work_order", "Quantity to produce"],
  ])("keeps only digits, '.' and '-' in %s's %s and turns an emptied field into 0", async (command, label) => {
    const { node } = mount("action", action(command, {}));
    await settle();
    type(label, "12abc.5x");
    expect(input(label).value).toBe("12.5");
    type(label, "-3e");
    expect(input(label).value).toBe("-3");
    type(label, "");
    fireEvent.blur(input(label));
    expect(input(label).value).toBe("0");
    expect(Object.values(node().config?.action?.params ?? {})).toEqual(["0"]);
  });

  it("offers the fixed choices of status, adjustment type and unit", async () => {
    mount("action", action("create_adjustment", {}));
    await settle();
    const adjustment = select("Adjustment type");
    expect(optionTexts(adjustment)).toEqual(["(select type)", "Receipt", "Issue", "Adjustment", "Cycle count (use Inventory screen)"]);
    expect(Array.from(adjustment.options).find((o) => o.value === "count")?.disabled).toBe(true);
  });

  it("lists active records by number and name, invoices with their total, and orders in three groups", async () => {
    mount("action", action("record_payment", {}));
    await settle();
    expect(optionTexts(select("Invoice"))).toContain("INV-1001 — Acme Tools ($150.00)");
    cleanupAndMount("create_sales_order", { customer_id: "c2" });
    await settle();
    const customers = optionTexts(select("Customer"));
    expect(customers).toContain("C-1001 — Acme Tools");
    // An inactive customer is not offered, unless it is the one the node already holds.
    expect(customers).toContain("C-1002 — Gone Ltd");
    cleanupAndMount("create_sales_order", {});
    await settle();
    expect(optionTexts(select("Customer"))).not.toContain("C-1002 — Gone Ltd");

    cleanupAndMount("update_sales_order_status", {});
    await settle();
    const groups = Array.from(select("Record").querySelectorAll("optgroup")).map((g) => [g.label, Array.from(g.children).map((o) => o.textContent)]);
    expect(groups).toEqual([
      ["Sales Orders", ["SO-1001 — Acme Tools"]],
      ["Purchase Orders", ["PO-1001 — Steel Co"]],
      ["Work Orders", ["WO-1001 — FRAME"]],
    ]);
    expect(optionTexts(select("Status"))).toEqual(["(select status)", "Open", "Sent", "Shipped", "Received", "Completed", "Cancelled", "Closed"]);
  });

  it("keeps a template or unknown id in a record select instead of replacing it", async () => {
    const { node } = mount("action", action("create_sales_order", { customer_id: "${context.customer_id}" }));
    await settle();
    expect(select("Customer").value).toBe("${context.customer_id}");
    choose("Customer", "${upstream.id}");
    expect(node().config?.action?.params.customer_id).toBe("${upstream.id}");
  });

  it("offers customers to delete a customer, not orders", async () => {
    mount("action", action("delete_customer", {}));
    await settle();
    expect(optionTexts(select("Record"))).toContain("C-1001 — Acme Tools");
    expect(select("Record").querySelectorAll("optgroup")).toHaveLength(0);
  });
});

function cleanupAndMount(command: string, params: Record<string, string>) {
  cleanup();
  return mount("action", action(command, params));
}

describe("the line editor", () => {
  const linesOf = (n: GraphNode) => JSON.parse(n.config?.action?.params.lines ?? "null") as Record<string, unknown>[];

  it.each([
    ["an array of numbers", "[1, 2]"],
    ["text that is no JSON", "[{"],
    ["an object instead of an array", '{"qty": 1}'],
    ["an array with a null", '[{"qty": 1}, null]'],
  ])("shows %s raw under the notice, and returns to the lines once the text reads", async (_what, saved) => {
    const { node } = mount("action", action("create_sales_order", { customer_id: "c1", lines: saved }));
    await settle();
    expect(screen.getByText(UNREADABLE_LINES)).toBeTruthy();
    const raw = screen.getByLabelText("Saved lines (JSON)") as HTMLTextAreaElement;
    expect(raw.value).toBe(saved);
    expect(screen.queryByText("Add order line")).toBeNull();

    fireEvent.change(raw, { target: { value: '[{"description":"Setup","qty":1,"unit_price":40}]' } });
    expect(screen.queryByText(UNREADABLE_LINES)).toBeNull();
    expect(input("Description").value).toBe("Setup");
    expect(linesOf(node())).toEqual([{ description: "Setup", qty: 1, unit_price: 40 }]);
  });

  it("adds sales lines with qty and unit_price, numbers the engine accepts as they are", async () => {
    const { node } = mount("action", action("create_sales_order", { customer_id: "c1" }));
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Add order line" }));
    fireEvent.click(screen.getByRole("button", { name: "Add order line" }));
    expect(linesOf(node())).toEqual([
      { description: "", qty: 1, unit_price: 0 },
      { description: "", qty: 1, unit_price: 0 },
    ]);
    expect(screen.getAllByText("Unit price", { selector: "label" })).toHaveLength(2);
    const line2 = within(screen.getByText("Line 2").closest("fieldset")!);
    fireEvent.change(line2.getByLabelText("Quantity"), { target: { value: "2.5" } });
    fireEvent.change(line2.getByLabelText("Unit price"), { target: { value: "19.9" } });
    fireEvent.click(screen.getByRole("button", { name: "Remove line 1" }));
    expect(linesOf(node())).toEqual([{ description: "", qty: 2.5, unit_price: 19.9 }]);

    // What the editor wrote runs: the line goes to the back end with numeric quantity and price.
    backend.on("execute_link_action", { id: "so9" });
    const result = await runGraph([node()], [], "run-1", { stopped: () => false });
    expect(result.success).toBe(true);
    expect(backend.calls.find((c) => c.cmd === "execute_link_action")?.args.args).toEqual({
      input: { customer_id: "c1", lines: [{ description: "", qty: 2.5, unit_price: 19.9 }] },
    });
  });

  it("keeps a half-typed price on screen and refuses to run it rather than guessing", async () => {
    const { node } = mount("action", action("create_quote", { customer_id: "c1", lines: '[{"description":"Setup","qty":1,"unit_price":0}]' }));
    await settle();
    type("Unit price", "-");
    expect(input("Unit price").value).toBe("-");
    type("Quantity", "3.");
    expect(input("Quantity").value).toBe("3.");
    expect(linesOf(node())).toEqual([{ description: "Setup", qty: 3, unit_price: "-" }]);
    const result = await runGraph([node()], [], "run-2", { stopped: () => false });
    expect(result.results["n-1"].message).toBe("Action failed: Error: Lines require positive numeric quantity and nonnegative unit price/cost");
  });

  it("fills a purchase line's description from its part and says how the part is bought", async () => {
    const { node } = mount("action", action("create_native_po", { vendor_id: "v1" }));
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Add order line" }));
    expect(linesOf(node())).toEqual([{ description: "", qty_ordered: 1, unit_cost: 0 }]);
    expect(screen.getByText("Unit cost", { selector: "label" })).toBeTruthy();
    expect(optionTexts(select("Part (optional)"))).toEqual(["Description only", "BOLT-10 — Hex bolt M10", "NUT-10"]);

    choose("Part (optional)", "p1");
    await settle();
    expect(linesOf(node())).toEqual([{ description: "Hex bolt M10", qty_ordered: 1, unit_cost: 0, part_id: "p1" }]);
    expect(screen.getByTestId("purchase-units").textContent).toBe(
      "Quantity and cost use BOX. Current setup: 1 BOX = 12 EA. The order uses the part setup at execution.",
    );
    expect(backend.calls.filter((c) => c.cmd === "get_purchase_units").map((c) => c.args)).toEqual([{ partId: "p1" }]);

    // A part without a description gives its number; the setup is asked again for the new part.
    backend.on("get_purchase_units", refuse("Part not found"));
    choose("Part (optional)", "p2");
    await settle();
    expect(linesOf(node())[0].description).toBe("NUT-10");
    expect(screen.getByTestId("purchase-units").textContent).toBe("Part not found");

    choose("Part (optional)", "");
    expect(linesOf(node())).toEqual([{ description: "NUT-10", qty_ordered: 1, unit_cost: 0 }]);
    expect(screen.queryByTestId("purchase-units")).toBeNull();
  });

  it("shows a saved part that is no longer listed by its id, and no unit sentence on sales lines", async () => {
    mount("action", action("create_sales_order", { customer_id: "c1", lines: '[{"part_id":"p-old","description":"Old","qty":1,"unit_price":2}]' }));
    await settle();
    expect(select("Part (optional)").selectedOptions[0].text).toBe("p-old (saved part)");
    expect(screen.queryByTestId("purchase-units")).toBeNull();
    expect(backend.names()).not.toContain("get_purchase_units");
  });
});

describe("the delay editor", () => {
  it("shows 5 minutes for a new node, keeps only digits and turns an emptied field into 1 when left", () => {
    const { node } = mount("delay");
    expect(input("Wait for").value).toBe("5");
    expect(select("Unit").value).toBe("minutes");
    type("Wait for", "1a2");
    expect(input("Wait for").value).toBe("12");
    expect(node().config?.delay).toEqual({ duration: 12, unit: "minutes" });
    type("Wait for", "");
    expect(input("Wait for").value).toBe("");
    expect(node().config?.delay?.duration).toBe(12);
    fireEvent.blur(input("Wait for"));
    expect(input("Wait for").value).toBe("1");
    expect(node().config?.delay).toEqual({ duration: 1, unit: "minutes" });
    choose("Unit", "days");
    expect(node().config?.delay).toEqual({ duration: 1, unit: "days" });
  });
});

describe("the scan editor", () => {
  it("picks the first match field of a newly chosen entity", () => {
    const { node } = mount("scan");
    expect(optionTexts(select("Match field"))).toEqual(["Barcode", "Part Number"]);
    choose("Look up in", "invoices");
    expect(node().config?.scan).toEqual({ scanType: "barcode", lookupEntity: "invoices", lookupField: "invoice_number" });
    expect(select("Match field").value).toBe("invoice_number");
    choose("Look up in", "parts");
    choose("Match field", "part_number");
    choose("Scan type", "qr");
    expect(node().config?.scan).toEqual({ scanType: "qr", lookupEntity: "parts", lookupField: "part_number" });
  });
});

describe("the condition editor", () => {
  it("compares with a status chosen from a list, a typed value, or nothing", () => {
    const { node } = mount("condition");
    expect(select("Operator").value).toBe("eq");
    choose("Field to check", "status");
    choose("Value", "overdue");
    expect(node().config?.condition).toEqual({ field: "status", operator: "eq", value: "overdue" });
    choose("Field to check", "total");
    choose("Operator", "gt");
    type("Value", "5000");
    expect(node().config?.condition).toEqual({ field: "total", operator: "gt", value: "5000" });
    choose("Operator", "not_empty");
    expect(screen.queryByLabelText("Value")).toBeNull();
  });
});

describe("the page and field editors", () => {
  it("write the node's view and field, and forget them when set back to none", () => {
    const nav = mount("navigate", { view: "purchasing" });
    expect(select("Navigate to").value).toBe("purchasing");
    expect(optionTexts(select("Navigate to"))).toHaveLength(18);
    choose("Navigate to", "rma");
    expect(nav.node().view).toBe("rma");
    choose("Navigate to", "");
    expect(nav.node().view).toBeUndefined();

    cleanup();
    const field = mount("field");
    choose("On page", "vendors");
    choose("Focus field", "vendor");
    expect(field.node()).toMatchObject({ view: "vendors", fieldId: "vendor" });
    expect(select("Focus field").selectedOptions[0].text).toBe("Vendor Search");
  });
});

describe("the import, export and archive editors", () => {
  it("changes what an import is read as without losing the attached file", () => {
    const { node } = mount("import", { files: ["parts.csv"], config: { import: { entity: "customers", csvData: "a,b\n1,2" } } });
    choose("Import as", "parts");
    expect(node().config?.import).toEqual({ entity: "parts", csvData: "a,b\n1,2" });
  });

  it("offers PDF export only as a disabled entry", () => {
    const { node } = mount("export");
    const pdf = Array.from(select("Format").options).find((o) => o.text === "PDF (use entity print screen)");
    expect(pdf?.disabled).toBe(true);
    choose("Entity", "sales_orders");
    expect(node().config?.export).toEqual({ format: "csv", entity: "sales_orders" });
  });

  it("labels a snapshot with a preset key or a text of the user's own", () => {
    const { node } = mount("archive", { config: { archive: { label: "monthly-collections-run" } } });
    expect(select("Snapshot label").selectedOptions[0].text).toBe("Custom");
    expect(input("Custom label").value).toBe("monthly-collections-run");
    expect(input("Custom label").placeholder).toBe("Custom label...");
    choose("Snapshot label", "audit-checkpoint");
    expect(node().config?.archive).toEqual({ label: "audit-checkpoint" });
    expect(input("Custom label").value).toBe("");
    type("Custom label", "Year end");
    expect(node().config?.archive).toEqual({ label: "Year end" });
  });
});

describe("recipients and approvers", () => {
  it("offer the user alone in single-user mode", () => {
    const fetched = vi.fn();
    vi.stubGlobal("fetch", fetched);
    const { node } = mount("notify");
    expect(optionTexts(select("Recipient"))).toEqual(["All Users", "All Admins", "Self (Solo)"]);
    choose("Recipient", "self");
    expect(node().config?.notify).toEqual({ method: "both", recipient: "self", subject: "", message: "" });
    choose("Message", "{{entity}} is overdue by {{days}} days.");
    expect(node().config?.notify?.message).toBe("{{entity}} is overdue by {{days}} days.");
    expect(fetched).not.toHaveBeenCalled();
  });

  it("offer the shared server's users in multi-user mode, asked for with the seat's token", async () => {
    useConnectionStore.setState({ mode: "multi", serverUrl: "http://10.0.0.5:8780/", token: "tok-1" });
    const fetched = vi.fn(async () => new Response(JSON.stringify([{ username: "dana", role: "admin" }, { username: "li", role: "user" }])));
    vi.stubGlobal("fetch", fetched);
    mount("approval");
    await settle();
    expect(optionTexts(select("Approver"))).toEqual(["Any Admin", "dana (admin)", "li (user)"]);
    expect(fetched).toHaveBeenCalledWith("http://10.0.0.5:8780/api/users", { headers: { Accept: "application/json", Authorization: "Bearer tok-1" } });
    expect(select("Approval prompt").value).toBe("Approve this purchase order?");
  });

  it("say why the server's users are missing", async () => {
    useConnectionStore.setState({ mode: "multi", token: "tok-1" });
    vi.stubGlobal("fetch", vi.fn(async () => new Response("no", { status: 401 })));
    mount("notify");
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("The server refused the user list (HTTP 401)");
    expect(optionTexts(select("Recipient"))).toEqual(["All Users", "All Admins"]);
  });
});

describe("node types without settings", () => {
  it.each(["split2", "split3", "merge", "stop"])("%s shows its explanation and writes nothing", (type) => {
    const { writes } = mount(type);
    expect(screen.getByTestId("node-config").querySelector("p")?.textContent).not.toBe("");
    expect(screen.queryByRole("combobox")).toBeNull();
    expect(writes).toEqual([]);
  });
});
