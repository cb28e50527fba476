// The chain page's trace and flow tabs in a browser, over records made through the commands: a sales order
// partly shipped and partly paid, and a work order whose bill of materials needs more bolts than are on
// hand, traced from the list by mouse and by keyboard; the flow overview's figures against those records
// and against the back end's own count on the reports' pipeline; both tabs at both window sizes.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { SIZES, allInView, setCollapsed } from "./layout.mjs";

describe("the chain page's traces and flow overview", () => {
  let served;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await ok("complete_onboarding", {});
    const customer = await ok("create_customer", { input: { name: "Harrow Builders" } });
    const vendor = await ok("create_vendor", { input: { name: "Steel Supply" } });
    const part = async (input) => (await ok("create_part", { input })).id;
    const tube = await part({ description: "Steel tube", uom: "ft", qoh: 100, avg_cost: 5, reorder_point: 120 });
    const frame = await part({ description: "Welded frame", uom: "ea" });
    const bolt = await part({ description: "Bolt M6", qoh: 3, avg_cost: 0.25 });

    // Ten tubes ordered, four shipped; the invoice of the order half paid.
    const order = await ok("create_sales_order", {
      input: { customer_id: customer.id, tax_rate_id: null, lines: [{ part_id: tube, description: "Steel tube", qty: 10, unit_price: 12.5 }] },
    });
    await ok("update_sales_order_status", { id: order.id, status: "open" });
    const detail = await ok("get_sales_order_detail", { id: order.id });
    await ok("ship_so_line", { input: { line_id: detail.lines[0].id, qty: 4 } });
    const invoice = await ok("generate_invoice", { salesOrderId: order.id });
    await ok("record_payment", { invoiceId: invoice.id, amount: 50, requestKey: "trace-e2e-payment" });

    // Two frames need 8 tubes and 40 bolts; 20 bolts arrive on a received purchase order, 23 in all.
    const bom = await ok("create_bom", {
      input: { output_part_id: frame, qty_produced: 1, description: "Frame", lines: [{ component_part_id: tube, qty: 4 }, { component_part_id: bolt, qty: 20 }] },
    });
    await ok("create_work_order", { input: { bom_id: bom.id, qty_to_produce: 2 } });
    const po = await ok("create_native_po", { input: { vendor_id: vendor.id, lines: [{ part_id: bolt, qty_ordered: 20, unit_cost: 0.3 }] } });
    await ok("send_native_po", { poId: po.id });
    await ok("receive_native_po", { poId: po.id });

    await page.locator('.hv-nav__entry[data-view="corvanti_link"]').first().click();
    await page.getByRole("group", { name: "Mode" }).getByRole("button", { name: "advanced" }).click();
  });

  after(() => served?.close());

  const tab = (name) => page.getByRole("tab", { name, exact: true });
  const trace = () => page.getByTestId("trace-tab");
  const card = (title) => trace().getByRole("region", { name: title, exact: true });
  const outline = () =>
    page.getByTestId("trace-chain").evaluate((chain) =>
      [...chain.children].map((el) =>
        el.dataset.testid === "trace-card"
          ? el.querySelector(".trace-card__title").textContent
          : `↓ ${el.querySelector(".trace-arrow__label")?.textContent ?? ""}`.trim(),
      ),
    );
  const lines = (title) =>
    card(title).evaluate((c) =>
      [...c.querySelectorAll('[data-testid="trace-line"]')].map((l) => [
        l.querySelector(".trace-line__main").textContent,
        [...(l.querySelector(".trace-line__figures")?.children ?? [])].map((f) => f.textContent),
      ]),
    );
  const kind = (label) => trace().getByRole("group", { name: "Document kind" }).getByRole("button", { name: label, exact: true });

  async function screenshots(name, locator) {
    for (const size of SIZES) {
      await page.setViewportSize({ width: size.width, height: size.height });
      await setCollapsed(page, size.collapsed);
      // The sidebar folds and the page reflows over a few frames: measure once the tab's box holds still.
      await locator.evaluate(
        (el) =>
          new Promise((resolve) => {
            let last = "";
            const check = () => {
              const r = el.getBoundingClientRect();
              const now = `${r.x},${r.width},${document.querySelector(".hv-sidebar").getBoundingClientRect().width}`;
              if (now === last) resolve();
              else {
                last = now;
                setTimeout(check, 250);
              }
            };
            check();
          }),
      );
      await allInView(page, locator);
      await page.screenshot({ path: join(SCREENSHOTS, `chain-${name}-${size.name}.png`) });
    }
    await page.setViewportSize({ width: 1440, height: 900 });
    await setCollapsed(page, false);
  }

  it("traces the sales order from its customer through the shipped line to the part-paid invoice", async () => {
    await tab("Trace").click();
    await page.getByText("Select an entity on the left to trace its lifecycle", { exact: true }).waitFor();
    const search = trace().getByPlaceholder("Search…");
    await search.fill("nothing like it");
    await trace().getByText("No results.", { exact: true }).waitFor();
    await search.fill("harrow");
    const entry = trace().getByTestId("trace-entry");
    assert.equal(await entry.count(), 1);
    assert.equal(await entry.textContent(), "SO-1001openHarrow Builders · $125.00");
    await entry.click();

    await page.getByRole("heading", { name: "Sales Order lifecycle trace" }).waitFor();
    await card("Invoices").getByTestId("trace-sums").waitFor();
    assert.deepEqual(await outline(), ["Customer", "↓ placed Sales Order", "Sales Order", "↓", "Line items", "↓ invoiced", "Invoices"]);
    assert.equal(await card("Customer").textContent(), "CustomerHarrow Builders");
    assert.equal(await card("Sales Order").textContent(), "Sales OrderSO-1001open$125.00");
    // Four of the hundred tubes left with the shipment.
    assert.deepEqual(await lines("Line items"), [["P-1001 — Steel tubeQOH: 96", ["ordered 10", "shipped 4"]]]);
    assert.deepEqual(await lines("Invoices"), [["INV-1001", ["$125.00", "sent"]]]);
    assert.equal(await card("Invoices").getByTestId("trace-sums").textContent(), "Collected$50.00Outstanding$75.00");
    // The trace stays on the chain page.
    assert.equal(await page.locator("main").getAttribute("data-view"), "corvanti_link");
    await screenshots("trace-sales-order", trace());
  });

  it("traces the work order by keyboard: its BOM, the bolts it lacks, and the frame it makes", async () => {
    await kind("Work Orders").click();
    const search = trace().getByPlaceholder("Search…");
    assert.equal(await search.inputValue(), "", "a new kind starts with an empty search");
    await search.focus();
    await page.keyboard.type("BOM-1001");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.testid), "trace-entry");
    await page.keyboard.press("Enter");

    await page.getByRole("heading", { name: "Work Order lifecycle trace" }).waitFor();
    await card("Bill of Materials").getByText("BOM-1001", { exact: true }).waitFor();
    await card("Components").getByTestId("trace-line").first().waitFor();
    assert.deepEqual(await outline(), ["Work Order", "↓ uses Bill of Materials", "Bill of Materials", "↓ requires components", "Components", "↓ produces output part", "Output Part"]);
    assert.equal(await card("Work Order").textContent(), "Work OrderWO-1001draft× 2");
    assert.equal(await card("Bill of Materials").textContent(), "Bill of MaterialsBOM-1001Frame$25.00");
    assert.deepEqual(await lines("Components"), [
      ["P-1001Steel tube", ["need 8", "QOH 96", "✓ OK"]],
      ["P-1003Bolt M6", ["need 40", "QOH 23", "⚠ short 17"]],
    ]);
    assert.equal(await card("Output Part").textContent(), "Output PartP-1002Welded frame");
    await screenshots("trace-work-order", trace());
  });

  /** Every card of the pipeline as its texts, the summary figures first. */
  const pipeline = (root) =>
    root.evaluate((r) => [
      ...[...r.querySelectorAll('[data-testid="pipe-summary"]')].map((s) => s.textContent),
      ...[...r.querySelectorAll('[data-testid="pipe-node"]')].map((n) => `${n.textContent} (${n.dataset.health})`),
      ...[...r.querySelectorAll(".pipe__connector, .pipe__low")].map((c) => c.textContent),
    ]);

  it("counts the flow overview from the records, as the back end counts the reports' pipeline", async () => {
    await tab("Flow").click();
    const flow = page.getByTestId("flow-tab");
    await flow.waitFor();
    const figures = await pipeline(flow);
    assert.deepEqual(figures, [
      "Total Revenue$125",
      "PO Spend (COGS)$6",
      "Gross Margin95%",
      "AR Outstanding$75",
      "Inventory Value$487",
      "VENDORS11 total (blue)",
      "PURCHASE ORDERS1 total$6 received$6 spent (green)",
      "PARTS INVENTORY3 parts119 units on hand$487 (amber)",
      "BILLS OF MATERIALS1 BOMs$25 avg cost (purple)",
      "WORK ORDERS1 openNone completed2 units queued (amber)",
      "CUSTOMERS11 total (green)",
      "QUOTES0 total (neutral)",
      "SALES ORDERS1 open$125 (amber)",
      "INVOICES$75outstanding (blue)",
      "COLLECTED$50of $125 billed40% collected (green)",
      "Low Stock1parts below reorder",
      "Components issued$25 avg BOM costManufacturing ↓",
      "Finished goodsSales ↓",
    ]);
    assert.deepEqual(await flow.getByTestId("pipe-lane").evaluateAll((ls) => ls.map((l) => l.getAttribute("aria-label"))), ["Supply Chain", "Manufacturing", "Sales"]);
    assert.equal(await flow.locator(".pipe__legend").textContent(), "Node health:Healthy / completeActive / in pipelineAttention neededManufacturingEmpty / no data");
    await screenshots("flow", flow);

    await page.locator('.hv-nav__entry[data-view="reports"]').first().click();
    await page.getByRole("tab", { name: "Pipeline Diagram" }).click();
    const reported = page.getByTestId("pipeline");
    await reported.waitFor();
    assert.deepEqual(await pipeline(reported), figures);
    assert.deepEqual(problems, []);
  });

  it("shows no shortage on a completed work order, whose run has taken its components from stock", async () => {
    // Five gears on hand, four used by the run: one is left, less than the run needed.
    const gear = (await ok("create_part", { input: { description: "Gear", qoh: 5, avg_cost: 2 } })).id;
    const box = (await ok("create_part", { input: { description: "Gearbox" } })).id;
    const bom = await ok("create_bom", { input: { output_part_id: box, qty_produced: 1, lines: [{ component_part_id: gear, qty: 1 }] } });
    const wo = await ok("create_work_order", { input: { bom_id: bom.id, qty_to_produce: 4 } });
    await ok("start_work_order", { id: wo.id });
    await ok("complete_work_order", { id: wo.id });
    // The trace reads the work orders the screen has loaded.
    await page.locator('.hv-nav__entry[data-view="work_orders"]').first().click();
    await page.locator('.hv-nav__entry[data-view="corvanti_link"]').first().click();
    await tab("Trace").click();
    await kind("Work Orders").click();
    await trace().getByPlaceholder("Search…").fill(wo.wo_number);
    await trace().getByTestId("trace-entry").filter({ hasText: wo.wo_number }).click();
    await card("Work Order").getByText("complete", { exact: true }).waitFor();
    await card("Components").getByTestId("trace-line").first().waitFor();
    const [[, figures]] = await lines("Components");
    assert.deepEqual(figures, ["needed 4", "QOH 1", "nothing to issue"]);
    assert.equal(await card("Components").locator(".trace-short").count(), 0);
  });
});
