// Every money figure and every control of the screens whose tables and dialogs run tight, wholly in sight at
// 1440×900 and 1024×700 with the sidebar open and folded: an order's and an invoice's lines beside their list,
// the parts list with a part open, the New Quote dialog with more lines than the window holds, the New BOM
// dialog's component rows, and the Gantt chart's labels and its column of work orders. "In sight" is the element
// at the figure's centre being the figure, and its box inside its card's shown part, without scrolling
// sideways. Also the Ship field's placeholder reads whole, and the rule above the sums runs unbroken from label
// to figure where the lines stack. Screenshots of each.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { SIZES, outOfSight, showAt } from "./layout.mjs";

// The three sizes every screen is seen at, and the wide window with the sidebar folded as well.
const ALL_SIZES = [...SIZES, { name: "1440-collapsed", width: 1440, height: 900, collapsed: true, theme: "WRK" }];

const isoDay = (days) => new Date(Date.now() + days * 86_400_000).toISOString().slice(0, 10);

/** The Ship fields of the element whose placeholder ("Max 2400") would be cut: a value of digits at least as
 *  wide as the placeholder, in the field's own font, would have to scroll inside the field. */
const cutPlaceholders = (locator) =>
  locator.locator("input[placeholder]").evaluateAll((fields) => {
    const context = document.createElement("canvas").getContext("2d");
    return fields.flatMap((field) => {
      const style = getComputedStyle(field);
      context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const digits = "8".repeat(Math.ceil(context.measureText(field.placeholder).width / context.measureText("8").width));
      const before = field.value;
      field.value = digits;
      const scrolls = field.scrollWidth > field.clientWidth;
      field.value = before;
      return scrolls ? [field.placeholder] : [];
    });
  });

/** The sum rows of the element (Subtotal, Total) whose rule above has a gap between label and figure: the
 *  row and the cells that draw a top border must together span from the label's left to the figure's right. */
const brokenSumRules = (locator) =>
  locator.locator('[data-testid="totals-Subtotal"], [data-testid="totals-Total"]').evaluateAll((rows) =>
    rows.flatMap((row) => {
      const cells = [...row.children].filter((c) => c.getClientRects().length > 0);
      const from = Math.min(...cells.map((c) => c.getBoundingClientRect().left));
      const to = Math.max(...cells.map((c) => c.getBoundingClientRect().right));
      const ruled = [row, ...cells]
        .filter((el) => parseFloat(getComputedStyle(el).borderTopWidth) > 0 && getComputedStyle(el).borderTopStyle !== "none")
        .map((el) => el.getBoundingClientRect())
        .sort((a, b) => a.left - b.left);
      let reached = from;
      for (const r of ruled) if (r.left <= reached + 1) reached = Math.max(reached, r.right);
      return reached >= to - 1 ? [] : [`${row.dataset.testid} ruled to ${Math.round(reached)} of ${Math.round(from)}..${Math.round(to)}`];
    }),
  );

/** The work orders of the Gantt chart whose row shows no name of it in sight: a text reading the work order
 *  number, but for the bar's own label, inside the scrolling box's shown part and not covered. */
const unnamedRows = (chart) =>
  chart.evaluate((root) => {
    const scroller = root.querySelector('[data-testid="wo-gantt-scroll"]').getBoundingClientRect();
    const texts = [...root.querySelectorAll('text:not([data-testid="gantt-bar-label"])')];
    return [...root.querySelectorAll('[data-testid="gantt-row"]')]
      .map((row) => row.dataset.wo)
      .filter(
        (wo) =>
          !texts.some((t) => {
            if (t.textContent !== wo) return false;
            const r = t.getBoundingClientRect();
            if (r.left < scroller.left - 1 || r.right > scroller.right + 1) return false;
            return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === t;
          }),
      );
  });

describe("figures in sight", () => {
  let served;
  let page;
  let problems;
  let ok;
  const ids = {};

  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });
  const go = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
  /** What of `selector` inside `locator` is out of sight, each named with the size it was seen at. */
  const unseen = async (size, locator, selector, options) => (await outOfSight(locator, selector, options)).map((f) => `${size.name}: ${f}`);

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    const customer = await ok("create_customer", { input: { name: "Northwind Fabrication Supply Company", terms: "Net 30" } });
    const vendor = await ok("create_vendor", { input: { name: "Consolidated Fasteners and Fixings", terms: "Net 45" } });
    const part = (description, avg_cost, list_price, qoh) =>
      ok("create_part", { input: { description, category: "Assemblies", uom: "EA", avg_cost, list_price, qoh, reorder_point: 10, preferred_vendor_id: vendor.id, barcode: "0123456789012" } });
    ids.frame = (await part("Welded steel frame assembly, powder-coated, 1200 × 800 mm", 1234.56, 12345.67, 1200)).id;
    ids.bracket = (await part("Steel bracket 40 mm, zinc-plated, with two M6 holes", 4.25, 12.5, 100000)).id;
    ids.bolt = (await part("Hex bolt M6 × 40, stainless steel A2-70, DIN 933", 0.2, 0.45, 50000)).id;
    const order = await ok("create_sales_order", {
      input: {
        customer_id: customer.id,
        tax_rate_id: null,
        lines: [
          { part_id: ids.frame, description: "Welded steel frame assembly, powder-coated, 1200 × 800 mm", qty: 120, unit_price: 12345.67 },
          { part_id: ids.bracket, description: "Steel bracket 40 mm, zinc-plated, with two M6 holes", qty: 2400, unit_price: 12.5 },
          { description: "Freight and handling to the customer's dock", qty: 1, unit_price: 1850 },
        ],
      },
    });
    ids.order = order.id;
    await ok("update_sales_order_status", { id: order.id, status: "open" });
    ids.invoice = (await ok("generate_invoice", { salesOrderId: order.id })).id;
    const bom = await ok("create_bom", { input: { output_part_id: ids.frame, qty_produced: 1, lines: [{ component_part_id: ids.bracket, qty: 4 }] } });
    // A work order of one day, one of three and one without a start: the shortest bars there are; and one
    // weeks ahead, so the chart is wider than its card and scrolls.
    for (const [scheduled_start, scheduled_end] of [
      [isoDay(-2), isoDay(-2)],
      [isoDay(1), isoDay(3)],
      [null, isoDay(30)],
      [isoDay(50), isoDay(56)],
    ]) {
      const wo = await ok("create_work_order", { input: { bom_id: bom.id, qty_to_produce: 5 } });
      await ok("update_work_order", { id: wo.id, input: scheduled_start ? { scheduled_start, scheduled_end } : { scheduled_end } });
    }
  });

  after(() => served?.close());

  it("shows an order's lines beside the list, every figure and Ship control in its card", async () => {
    await go("sales_orders");
    await page.locator(`tr[data-demo-id="${ids.order}"]`).click();
    const lines = page.locator(".card", { has: page.locator(".sales-lines-table") });
    await lines.getByTestId("so-line").first().waitFor();
    const faults = [];
    for (const size of ALL_SIZES) {
      await showAt(page, size);
      faults.push(...(await unseen(size, lines, "td.rec-num, button, input")), ...(await unseen(size, page.locator(".rec-split__list"), "td.rec-num")));
      faults.push(...(await cutPlaceholders(lines)).map((p) => `${size.name}: placeholder ${p} is cut`));
      faults.push(...(await brokenSumRules(lines)).map((f) => `${size.name}: ${f}`));
      await shot(`figures-order-${size.name}.png`);
    }
    assert.deepEqual(faults, []);
  });

  it("shows an invoice's lines and figures beside the list", async () => {
    await go("invoices");
    await page.locator(`tr[data-demo-id="${ids.invoice}"]`).click();
    const lines = page.locator(".card", { has: page.getByTestId("invoice-line") });
    await lines.getByTestId("invoice-line").first().waitFor();
    const faults = [];
    for (const size of ALL_SIZES) {
      await showAt(page, size);
      faults.push(...(await unseen(size, lines, "td.rec-num")), ...(await unseen(size, page.locator(".rec-split__list"), "td.rec-num, .rec-actions button")));
      faults.push(...(await brokenSumRules(lines)).map((f) => `${size.name}: ${f}`));
      await shot(`figures-invoice-${size.name}.png`);
    }
    assert.deepEqual(faults, []);
  });

  it("keeps QOH, cost and price in the parts list with a part open", async () => {
    await go("parts");
    await page.locator(`.rec-split__list tbody tr[data-demo-id="${ids.frame}"]`).click();
    await page.getByTestId("part-detail").getByText("Welded steel frame assembly, powder-coated, 1200 × 800 mm", { exact: true }).waitFor();
    const list = page.locator(".rec-split__list");
    const faults = [];
    for (const size of ALL_SIZES) {
      await showAt(page, size);
      faults.push(...(await unseen(size, list, "tbody td.rec-num")));
      const headers = await list.locator("thead th").evaluateAll((ths) => ths.filter((th) => th.getClientRects().length > 0).map((th) => th.textContent));
      for (const figure of ["QOH", "Avg Cost", "List Price"]) if (!headers.includes(figure)) faults.push(`${size.name}: no ${figure} column`);
      await shot(`figures-parts-${size.name}.png`);
    }
    assert.deepEqual(faults, []);
  });

  it("keeps the New Quote dialog's Total in sight above its buttons, with more lines than the window holds", async () => {
    await go("quotes");
    const dialog = page.getByRole("dialog", { name: "New Quote" });
    const faults = [];
    // A dialog holds the page: the size is set before it opens, and it keeps its lines when it closes.
    for (const size of ALL_SIZES) {
      await showAt(page, size);
      await page.getByRole("button", { name: "+ New Quote" }).click();
      await dialog.getByRole("option", { name: /Northwind Fabrication/ }).waitFor({ state: "attached" });
      while ((await dialog.getByTestId("line-row").count()) < 8) await dialog.getByRole("button", { name: "+ Add Line" }).click();
      for (let i = 1; i <= 8; i++) await dialog.getByLabel(`Price for line ${i}`).fill(String(1000 * i + 0.5));
      await dialog.getByTestId("running-total").filter({ hasText: "$36,004.00" }).waitFor();
      // With the fields scrolled back to the customer, the figures still stand above the buttons.
      await dialog.getByLabel("Customer").focus();
      faults.push(...(await unseen(size, dialog, '[data-testid^="running-"], .hv-dialog__actions button', { scroll: false })));
      faults.push(...(await unseen(size, dialog, "select, input, button")));
      await shot(`figures-new-quote-${size.name}.png`);
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
    }
    assert.deepEqual(faults, []);
  });

  it("keeps every component row's remove button whole in the New BOM dialog", async () => {
    await go("boms");
    const dialog = page.getByRole("dialog", { name: "New BOM" });
    const faults = [];
    for (const size of ALL_SIZES) {
      await showAt(page, size);
      await page.getByRole("button", { name: "+ New BOM" }).click();
      await dialog.getByLabel("Output Part").locator("option").nth(1).waitFor({ state: "attached" });
      while ((await dialog.getByTestId("bom-component-row").count()) < 2) await dialog.getByRole("button", { name: "+ Add" }).click();
      await dialog.getByLabel("Component 1 part").selectOption({ index: 1 });
      await dialog.getByLabel("Component 2 part").selectOption({ index: 2 });
      faults.push(...(await unseen(size, dialog, "select, input, button")));
      await shot(`figures-new-bom-${size.name}.png`);
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
    }
    assert.deepEqual(faults, []);
  });

  it("draws the Gantt chart's week and bar labels whole, and keeps its work order column in sight as it scrolls", async () => {
    await go("work_orders");
    await page.getByRole("button", { name: "Gantt View" }).click();
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="gantt-row"]').length === 4);
    const faults = [];
    for (const size of ALL_SIZES) {
      await showAt(page, size);
      // Opened at this size, the chart scrolls today to the middle of the time line in sight.
      await page.getByRole("button", { name: "List View" }).click();
      await page.getByRole("button", { name: "Gantt View" }).click();
      await page.waitForFunction(() => document.querySelectorAll('[data-testid="gantt-row"]').length === 4);
      const cut = await page.getByTestId("wo-gantt").evaluate((chart) => {
        const svg = chart.querySelector("svg");
        const width = Number(svg.getAttribute("width"));
        const out = [];
        for (const text of svg.querySelectorAll("text")) {
          const b = text.getBBox();
          if (b.x < 0 || b.x + b.width > width) out.push(`${text.textContent} runs past the chart`);
        }
        for (const row of svg.querySelectorAll('[data-testid="gantt-row"]')) {
          const bar = row.querySelector('[data-testid="gantt-bar"]').getBBox();
          const label = row.querySelector('[data-testid="gantt-bar-label"]').getBBox();
          const inside = label.x >= bar.x && label.x + label.width <= bar.x + bar.width;
          const beside = label.x >= bar.x + bar.width;
          if (!inside && !beside) out.push(`${row.dataset.wo} label runs out of its bar`);
        }
        return out;
      });
      faults.push(...cut.map((f) => `${size.name}: ${f}`));
      // Each row's work order stays named with the chart scrolled to today and to its far end.
      const scroller = page.getByTestId("wo-gantt-scroll");
      const { left, widest, visible } = await scroller.evaluate((el) => ({ left: el.scrollLeft, widest: el.scrollWidth, visible: el.clientWidth }));
      if (widest <= visible + 1) faults.push(`${size.name}: the chart is not wider than its card, nothing scrolls`);
      faults.push(...(await unnamedRows(page.getByTestId("wo-gantt"))).map((wo) => `${size.name}: ${wo} is not named in sight`));
      await shot(`figures-gantt-today-${size.name}.png`);
      await scroller.evaluate((el) => (el.scrollLeft = el.scrollWidth));
      faults.push(...(await unnamedRows(page.getByTestId("wo-gantt"))).map((wo) => `${size.name} at the end: ${wo} is not named in sight`));
      await shot(`figures-gantt-${size.name}.png`);
      await scroller.evaluate((el, at) => (el.scrollLeft = at), left);
    }
    assert.deepEqual(faults, []);
  });

  it("logged no console error", () => assert.deepEqual(problems, []));
});
