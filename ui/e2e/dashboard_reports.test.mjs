// The dashboard and the reports screen in a browser over the real program, on the full sample set with a year of
// trend history: the shop-floor figures and the ten modules against the commands' own answers, the module menu
// (add, configure, reorder, remove) surviving a reload and restored by a saved view profile and by "↺ Reset",
// the seven report tabs, and screenshots of each module and report at 1440×900 and 1024×700, in all three themes.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, holdChunk, openServedPage } from "./harness.mjs";

const money = new Intl.NumberFormat("en-US", { style: "currency", currency: "USD" });
const whole = new Intl.NumberFormat("en-US", { style: "currency", currency: "USD", minimumFractionDigits: 0, maximumFractionDigits: 0 });
const DEFAULT_MODULES = ["kpis", "quick-actions", "trends", "board"];

describe("the dashboard and the reports", () => {
  let served;
  let page;
  let problems;
  let ok;

  const go = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name), fullPage: true });
  const moduleIds = () => page.$$eval('[data-testid^="dashboard-module-"]', (ms) => ms.map((m) => m.dataset.testid.slice("dashboard-module-".length)));
  const stored = (key) => page.evaluate((k) => JSON.parse(localStorage.getItem(k) ?? "null"), key);
  const frame = (id) => page.getByTestId(`dashboard-module-${id}`);
  // "↺ Reset" asks first, naming the profile it applies.
  const resetDashboard = async () => {
    await page.getByRole("button", { name: "↺ Reset" }).click();
    const question = page.getByRole("alertdialog", { name: "Reset to default profile" });
    await question.getByRole("button", { name: "Reset" }).click();
    await question.waitFor({ state: "detached" });
  };
  const theme = (label) => page.getByRole("group", { name: "Theme" }).getByRole("button", { name: label, exact: true }).click();
  // Screenshots of every size: the window's own, the small laptop's, and the small one with the sidebar folded.
  const atEverySize = async (name, ready) => {
    for (const [w, h, folded] of [[1440, 900, false], [1024, 700, false], [1024, 700, true]]) {
      await page.setViewportSize({ width: w, height: h });
      if (folded) await page.locator(".hv-nav__collapse").click();
      await ready?.();
      await shot(`${name}-${w}x${h}${folded ? "-folded" : ""}.png`);
      if (folded) await page.locator(".hv-nav__collapse").click();
    }
    await page.setViewportSize({ width: 1440, height: 900 });
  };
  // Nothing of the screen lies beyond the main area's right edge (so nothing slides under anything else).
  // Charts follow a new window size a moment later (their containers watch their own size), so the check
  // waits up to five seconds for the layout to settle.
  const fitsSideways = (testId) =>
    page
      .waitForFunction(
        (id) => {
          const main = document.querySelector(".hv-content").getBoundingClientRect();
          return [...document.querySelectorAll(`[data-testid="${id}"] *`)].every((e) => e.getBoundingClientRect().right <= main.right + 1 || e.closest(".dash-table-wrap, .reports__table-card"));
        },
        testId,
        { timeout: 5000 },
      )
      .then(
        () => true,
        () => false,
      );

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await ok("seed_full_sample_data", {});
    await ok("seed_trend_data", {});
    await page.setViewportSize({ width: 1440, height: 900 });
    await page.reload();
    await page.getByText("§ On the shop floor", { exact: true }).waitFor();
  });

  after(async () => {
    await served?.close();
  });

  it("opens with the shop-floor figures and the four default modules, figures as the commands give them", async () => {
    const kpis = await ok("get_dashboard_kpis", {});
    assert.deepEqual(await moduleIds().then((ids) => ids.filter((id) => id !== "board")), ["kpis", "quick-actions", "trends"]);
    await frame("board").waitFor();
    assert.deepEqual(await moduleIds(), DEFAULT_MODULES);

    const stats = await page.getByTestId("dash-stat").allInnerTexts();
    const overdue = kpis.overdue_invoice_count;
    assert.deepEqual(stats.map((s) => s.split("\n")), [
      ["OVERDUE INVOICES", overdue > 0 ? whole.format(kpis.overdue_invoice_value) : "$0", overdue > 0 ? `${overdue} invoice${overdue === 1 ? "" : "s"} past due` : "All invoices current"],
      ["LOW STOCK ALERTS", String(kpis.low_stock_alert_count), kpis.low_stock_alert_count > 0 ? "Parts below reorder point" : "Inventory healthy"],
      ["ACTIVE WORK ORDERS", String(kpis.active_wo_count), kpis.active_wo_count > 0 ? "In production now" : "Shop floor idle"],
    ]);
    const cards = await page.getByTestId("dash-kpi").evaluateAll((cs) => cs.map((c) => [c.children[0].textContent, c.children[1].textContent]));
    assert.deepEqual(cards.slice(0, 5), [
      ["Customers", String(kpis.total_customers)],
      ["Vendors", String(kpis.total_vendors)],
      ["Parts", String(kpis.total_parts)],
      ["Inventory Value", whole.format(kpis.inventory_value)],
      ["Open Sales Orders", `${kpis.open_so_count} (${whole.format(kpis.open_so_value)})`],
    ]);
    assert.equal(cards.length, 10);
    assert.ok(kpis.total_customers > 0, "the sample set has customers");

    // A year of history in the trends chart, its twelve months on the axis.
    const chart = frame("trends").getByTestId("trends-chart");
    assert.equal(await chart.getAttribute("data-months"), "12");
    await chart.locator(".recharts-line").first().waitFor();
    assert.equal(await chart.locator(".recharts-xAxis .recharts-cartesian-axis-tick").count() > 0, true);

    // The strip leads to its views.
    await page.getByTestId("dash-stat").nth(1).click();
    assert.equal(await page.locator(".hv-header h1").textContent(), "Parts");
    await go("dashboard");
    await frame("kpis").waitFor();
    await atEverySize("dashboard-default", () => frame("trends").locator(".recharts-line").first().waitFor());
    assert.equal(await fitsSideways("dashboard-view"), true);
  });

  it("adds the six other modules from the menu, one by keyboard, and shows each one's figures", async () => {
    const add = page.getByRole("button", { name: "+ Add Module" });
    // By keyboard: open the menu, the first entry has the focus, Enter adds it.
    await add.focus();
    await page.keyboard.press("Enter");
    const menu = page.getByRole("menu", { name: "Add module" });
    await menu.waitFor();
    assert.deepEqual(await menu.getByRole("menuitem").allTextContents(), [
      "Recent Sales Orders",
      "AR Aging (Cards)",
      "AR Aging (Chart)",
      "Low Stock Alerts",
      "Inventory Value Chart",
      "Top Customers Chart",
    ]);
    await page.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
    await add.press("Enter");
    await page.keyboard.press("Enter");
    await frame("recent-so").waitFor();
    for (const label of ["AR Aging (Cards)", "AR Aging (Chart)", "Low Stock Alerts", "Inventory Value Chart", "Top Customers Chart"]) {
      await add.click();
      await menu.getByRole("menuitem", { name: label }).click();
    }
    assert.deepEqual(await moduleIds(), [...DEFAULT_MODULES, "recent-so", "ar-aging", "ar-aging-chart", "low-stock", "inventory-chart", "top-customers"]);
    assert.equal(await add.isDisabled(), true);

    const orders = await ok("list_sales_orders", {});
    const recent = await frame("recent-so").getByTestId("dash-recent-so").evaluateAll((rs) => rs.map((r) => [...r.cells].map((c) => c.textContent)));
    assert.deepEqual(recent, orders.slice(0, 8).map((o) => [o.order_number, o.customer_name, o.status, money.format(o.total)]));

    const aging = await ok("get_ar_aging", {});
    const agingCards = await frame("ar-aging").getByTestId("dash-aging-card").allInnerTexts();
    assert.deepEqual(agingCards.map((c) => c.split("\n")), aging.map((b) => [b.bucket, money.format(b.total), `${b.count} inv.`]));
    await frame("ar-aging-chart").locator(".recharts-bar-rectangle").first().waitFor();

    const low = await ok("get_low_stock_parts", {});
    if (low.length === 0) await frame("low-stock").getByText("No low stock alerts", { exact: true }).waitFor();
    else assert.equal(await frame("low-stock").getByTestId("dash-low-stock").count(), low.length);

    const inventory = await ok("get_inventory_valuation", {});
    assert.equal(await frame("inventory-chart").getByTestId("inventory-chart").getAttribute("data-bars"), String(Math.min(10, inventory.length)));
    const summary = await ok("get_sales_summary", {});
    assert.equal(await frame("top-customers").getByTestId("top-customers-chart").getAttribute("data-bars"), String(Math.min(5, summary.top_customers.length)));
    await frame("top-customers").locator(".recharts-bar-rectangle").first().waitFor();

    for (const id of [...DEFAULT_MODULES, "recent-so", "ar-aging", "ar-aging-chart", "low-stock", "inventory-chart", "top-customers"])
      await frame(id).screenshot({ path: join(SCREENSHOTS, `dashboard-module-${id}.png`) });
    assert.deepEqual(problems, []);
  });

  it("aligns each table column with its header, codes left and money right, and keeps money on one line in the four-panel mixer", async () => {
    // Each cell's text is aligned as its column's header is: codes and names left, amounts and counts right.
    const columns = await page.$$eval(".dash-table", (tables) =>
      tables.flatMap((t) => {
        const heads = [...t.querySelectorAll("thead th")].map((th) => [th.textContent, getComputedStyle(th).textAlign]);
        const cells = [...(t.querySelector("tbody tr")?.cells ?? [])].map((td) => getComputedStyle(td).textAlign);
        return heads.map(([name, head], i) => [name, head, cells[i]]);
      }),
    );
    assert.ok(columns.length >= 4, JSON.stringify(columns));
    const side = (align) => (align === "right" || align === "end" ? "right" : "left");
    for (const [name, head, cell] of columns) assert.equal(side(cell), side(head), `${name}: header ${head}, cells ${cell}`);
    const byName = Object.fromEntries(columns.map(([name, , cell]) => [name, side(cell)]));
    assert.deepEqual([byName["Order#"], byName.Total], ["left", "right"]);

    // Four panels at the small laptop's size, the dashboard in the first: every shop-floor figure on one line.
    await page.setViewportSize({ width: 1024, height: 700 });
    await page.evaluate(() => localStorage.setItem("quorvalinde-mixer", JSON.stringify({ count: 4, panels: ["dashboard", "sales_orders", "invoices", "customers"] })));
    await go("mixer");
    const panel = page.getByTestId("mixer-panel-1");
    await panel.getByTestId("dash-stat").first().waitFor();
    const figures = await panel.locator(".hv-stat__value").evaluateAll((vs) =>
      vs.map((v) => [v.textContent, Math.round(v.getBoundingClientRect().height / parseFloat(getComputedStyle(v).lineHeight)), v.scrollWidth <= v.clientWidth + 1]),
    );
    assert.match(figures[0][0], /^\$[\d,]+$/, "the sample set has overdue invoices");
    for (const [text, lines, fits] of figures) assert.deepEqual([text, lines, fits], [text, 1, true]);
    await panel.screenshot({ path: join(SCREENSHOTS, "dashboard-in-mixer-four-1024x700.png") });
    await page.setViewportSize({ width: 1440, height: 900 });
    await go("dashboard");
  });

  it("configures the chart modules: a range of 24 months survives Refresh, pie charts, fewer customers", async () => {
    const trends = frame("trends");
    await trends.getByRole("button", { name: "Configure" }).click();
    await trends.getByRole("button", { name: "24mo" }).click();
    await trends.locator('[data-testid="trends-chart"][data-months="24"]').waitFor();
    await trends.getByRole("button", { name: "Bar", exact: true }).click();
    await trends.getByRole("checkbox", { name: "Costs" }).uncheck();
    await page.locator(".dashboard__bar").getByRole("button", { name: "Refresh" }).click();
    await trends.locator('[data-testid="trends-chart"][data-months="24"][data-chart-type="bar"]').waitFor();
    assert.deepEqual(await trends.locator(".recharts-legend-item-text").allTextContents(), ["Revenue", "Payments Received"]);
    await trends.screenshot({ path: join(SCREENSHOTS, "dashboard-module-trends-configured.png") });

    await frame("ar-aging-chart").getByRole("button", { name: "Configure" }).click();
    await frame("ar-aging-chart").getByRole("button", { name: "Pie" }).click();
    await frame("ar-aging-chart").locator(".recharts-pie").waitFor();
    await frame("inventory-chart").getByRole("button", { name: "Configure" }).click();
    await frame("inventory-chart").getByRole("button", { name: "H-Bar" }).click();
    await frame("inventory-chart").getByRole("button", { name: "5", exact: true }).click();
    await frame("inventory-chart").locator('[data-chart-type="hbar"]').waitFor();
    await frame("top-customers").getByRole("button", { name: "Configure" }).click();
    await frame("top-customers").getByRole("button", { name: "3", exact: true }).click();
    const summary = await ok("get_sales_summary", {});
    assert.equal(await frame("top-customers").getByTestId("top-customers-chart").getAttribute("data-bars"), String(Math.min(3, summary.top_customers.length)));
    for (const id of ["ar-aging-chart", "inventory-chart", "top-customers"])
      await frame(id).screenshot({ path: join(SCREENSHOTS, `dashboard-module-${id}-configured.png`) });

    const configs = await stored("plixa-erp-dashboard-configs");
    assert.deepEqual(configs.trends, { chartType: "bar", months: 24, showRevenue: true, showCosts: false, showPayments: true });
    assert.deepEqual(configs["inventory-chart"], { chartType: "hbar", topN: 5 });
  });

  it("keeps each chart module's height while the chart library loads, so nothing below it moves when it is drawn", async () => {
    // The configured charts of the test before: a bar trend, a pie of the aging, H-Bars of five parts, three customers.
    const charts = ["trends", "ar-aging-chart", "inventory-chart", "top-customers"];
    // Heights only: the modules above the charts fill in with their own figures meanwhile.
    const heights = () => Promise.all(charts.map((id) => frame(id).evaluate((f) => Math.round(f.getBoundingClientRect().height))));
    const library = await holdChunk(page, "ChartModules");
    try {
      for (const [width, height] of [[1440, 900], [1024, 700]]) {
        await page.setViewportSize({ width, height });
        library.hold();
        await page.reload();
        await frame("top-customers").locator(".hv-chart-loading[aria-busy=true]").waitFor();
        assert.equal(await page.locator(".hv-chart-loading").count(), charts.length);
        const loading = await heights();
        await frame("trends").scrollIntoViewIfNeeded();
        await shot(`dashboard-charts-loading-${width}x${height}.png`);
        library.release();
        for (const id of charts) await frame(id).locator(".dash-chart").waitFor();
        assert.deepEqual(await heights(), loading, `at ${width}×${height} the chart modules keep their heights once drawn`);
      }
    } finally {
      await library.stop();
      await page.setViewportSize({ width: 1440, height: 900 });
    }
    assert.deepEqual(problems, []);
  });

  it("keeps a reordered layout over a reload, restores it from a saved profile, and resets to the default", async () => {
    await frame("low-stock").getByRole("button", { name: "Move up" }).click();
    await frame("kpis").getByRole("button", { name: "Move up" }).isDisabled();
    assert.equal(await frame("kpis").getByRole("button", { name: "Move up" }).isDisabled(), true);
    assert.equal(await frame("top-customers").getByRole("button", { name: "Move down" }).isDisabled(), true);
    await frame("quick-actions").getByRole("button", { name: "Remove module" }).click();
    const layout = ["kpis", "trends", "board", "recent-so", "ar-aging", "low-stock", "ar-aging-chart", "inventory-chart", "top-customers"];
    assert.deepEqual(await moduleIds(), layout);

    await page.reload();
    await frame("top-customers").waitFor();
    assert.deepEqual(await moduleIds(), layout);
    assert.equal(await frame("trends").getByTestId("trends-chart").getAttribute("data-months"), "24");

    await go("settings");
    const card = page.getByTestId("settings-card-profiles");
    await card.getByPlaceholder("Profile name…").fill("Full board");
    await card.getByRole("button", { name: "Save Current" }).click();
    await card.getByTestId("profile-name").filter({ hasText: "Full board" }).waitFor();

    await go("dashboard");
    await resetDashboard();
    await frame("kpis").waitFor();
    assert.deepEqual(await moduleIds(), DEFAULT_MODULES);
    assert.deepEqual(await stored("plixa-erp-dashboard-modules"), DEFAULT_MODULES);
    assert.equal(await frame("trends").getByTestId("trends-chart").getAttribute("data-months"), "12");

    await go("settings");
    await card.getByTestId("profile-row").filter({ hasText: "Full board" }).getByRole("button", { name: "Apply" }).click();
    await go("dashboard");
    await frame("top-customers").waitFor();
    assert.deepEqual(await moduleIds(), layout);
    assert.equal(await frame("trends").getByTestId("trends-chart").getAttribute("data-months"), "24");

    for (const id of [...layout].reverse()) await frame(id).getByRole("button", { name: "Remove module" }).click();
    await page.getByText('No modules on dashboard. Click "+ Add Module" to get started.', { exact: true }).waitFor();
    await shot("dashboard-empty.png");
    await resetDashboard();
    await frame("kpis").waitFor();
    assert.deepEqual(problems, []);
  });

  it("shows the seven reports, each as the commands give it", async () => {
    await go("reports");
    const selected = () => page.getByRole("tab", { selected: true }).textContent();
    assert.equal(await page.locator(".hv-header h1").textContent(), "Reports");
    assert.equal(await page.getByTestId("reports-screen").getByRole("heading").textContent(), "Reports");
    assert.equal(await selected(), "Inventory Valuation");
    const tabs = await page.getByRole("tab").allTextContents();
    assert.deepEqual(tabs, ["Inventory Valuation", "AR Aging", "AP Aging", "Sales Summary", "PO Summary", "Trends", "Pipeline Diagram"]);

    const inventory = await ok("get_inventory_valuation", {});
    await page.getByTestId("inventory-row").first().waitFor();
    assert.equal(await page.getByTestId("inventory-row").count(), inventory.length);
    const total = inventory.reduce((s, r) => s + r.extended_value, 0);
    assert.equal(await page.getByTestId("report-total").textContent(), money.format(total));
    await atEverySize("reports-inventory");
    assert.equal(await fitsSideways("reports-screen"), true);

    // By keyboard: the arrow keys walk the tabs.
    await page.getByRole("tab", { name: "Inventory Valuation" }).focus();
    await page.keyboard.press("ArrowRight");
    assert.equal(await selected(), "AR Aging");
    const aging = await ok("get_ar_aging", {});
    await page.getByTestId("aging-card").first().waitFor();
    assert.deepEqual(
      (await page.getByTestId("aging-card").allInnerTexts()).map((c) => c.split("\n")),
      aging.map((b) => [b.bucket, money.format(b.total), `${b.count} invoice${b.count === 1 ? "" : "s"}`]),
    );
    await shot("reports-ar-aging.png");
    // A picked bucket lists the invoices its figures are made of.
    const listed = async (buckets, one, shotName) => {
      const fullest = buckets.reduce((a, b) => (b.count > a.count ? b : a));
      assert.ok(fullest.count > 0, `the sample data leaves some ${one} open`);
      const card = page.getByTestId("aging-card").filter({ hasText: fullest.bucket });
      await card.click();
      const list = page.getByTestId("aging-list");
      await list.locator(".card-header").filter({ hasText: `${fullest.bucket}: ${fullest.count} ${one}` }).waitFor();
      const balances = await list.getByTestId("aging-row").locator("td:last-child").allTextContents();
      assert.equal(balances.length, fullest.count);
      const sum = balances.reduce((s, t) => s + Number(t.replace(/[$,]/g, "")), 0);
      assert.equal(money.format(sum), money.format(fullest.total));
      await shot(shotName);
      await card.click();
      await list.waitFor({ state: "detached" });
    };
    await listed(aging, "invoice", "reports-ar-aging-bucket.png");

    await page.getByRole("tab", { name: "AR Aging" }).focus();
    await page.keyboard.press("ArrowRight");
    assert.equal(await selected(), "AP Aging");
    const ap = await ok("get_ap_aging", {});
    await page.getByTestId("report-total").filter({ hasText: money.format(ap.reduce((s, b) => s + b.total, 0)) }).waitFor();
    await shot("reports-ap-aging.png");
    if (ap.some((b) => b.count > 0)) await listed(ap, "bill", "reports-ap-aging-bucket.png");

    await page.getByRole("tab", { name: "Sales Summary" }).click();
    const summary = await ok("get_sales_summary", {});
    await page.getByTestId("sales-total-orders").filter({ hasText: String(summary.total_orders) }).waitFor();
    assert.equal(await page.getByTestId("sales-total-revenue").textContent(), money.format(summary.total_revenue));
    assert.equal(await page.getByTestId("top-customer-row").count(), summary.top_customers.length);
    await shot("reports-sales-summary.png");
    // A To date before every sample order leaves nothing.
    await page.getByLabel("To").fill("1999-12-31");
    await page.getByRole("button", { name: "Filter" }).click();
    await page.getByTestId("sales-total-orders").filter({ hasText: /^0$/ }).waitFor();
    assert.equal(await page.getByTestId("top-customer-row").count(), 0);

    await page.getByRole("tab", { name: "PO Summary" }).click();
    await page.getByText("PO reporting uses the Purchase Orders and Board views for detailed data. Check the Dashboard for PO KPIs.", { exact: true }).waitFor();

    await page.getByRole("tab", { name: "Trends" }).click();
    await page.locator('[data-testid="trends-chart"][data-months="12"]').waitFor();
    await page.getByRole("button", { name: "24mo" }).click();
    await page.locator('[data-testid="trends-chart"][data-months="24"]').waitFor();
    await page.locator(".recharts-line, .recharts-bar-rectangle").first().waitFor();
    await shot("reports-trends.png");

    await page.getByRole("tab", { name: "Pipeline Diagram" }).click();
    const f = await ok("get_pipeline_figures", {});
    await page.getByTestId("pipeline").waitFor();
    const cards = (await page.getByTestId("pipe-summary").allInnerTexts()).map((c) => c.split("\n"));
    assert.deepEqual(cards, [
      ["TOTAL REVENUE", whole.format(f.billed)],
      ["PO SPEND (COGS)", whole.format(f.po_received_value)],
      ["GROSS MARGIN", `${f.margin}%`],
      ["AR OUTSTANDING", whole.format(f.ar_outstanding)],
      ["INVENTORY VALUE", whole.format(f.inventory_value)],
    ]);
    const nodes = await page.getByTestId("pipe-node").evaluateAll((ns) => ns.map((n) => n.querySelector(".pipe__node-title").textContent));
    assert.deepEqual(nodes, ["VENDORS", "PURCHASE ORDERS", "PARTS INVENTORY", "BILLS OF MATERIALS", "WORK ORDERS", "CUSTOMERS", "QUOTES", "SALES ORDERS", "INVOICES", "COLLECTED"]);
    const customers = page.getByTestId("pipe-node").filter({ hasText: "CUSTOMERS" });
    assert.match(await customers.innerText(), new RegExp(`${f.customers_active}\\n${f.customers_total} total`));
    if (f.quotes_total > 0) assert.match(await page.getByTestId("pipe-node").filter({ hasText: "QUOTES" }).innerText(), new RegExp(`${f.quote_conversion}% conv\\.`));
    await atEverySize("reports-pipeline");

    // Leaving and coming back starts at the first tab again.
    await go("dashboard");
    await go("reports");
    assert.equal(await selected(), "Inventory Valuation");
    assert.deepEqual(problems, []);
  });

  it("reads in all three themes", async () => {
    for (const [label, name] of [["MNL", "manila"], ["INK", "ink"], ["WRK", "workshop"]]) {
      await theme(label);
      await go("dashboard");
      await frame("trends").locator(".recharts-line").first().waitFor();
      await shot(`dashboard-theme-${name}.png`);
      // Axis labels in the theme's second ink, not the chart library's own grey.
      const [tick, ink] = await page.evaluate(() => {
        const probe = document.createElement("span");
        probe.style.color = "var(--hv-c-ink-2)";
        document.body.appendChild(probe);
        const colour = getComputedStyle(probe).color;
        probe.remove();
        return [getComputedStyle(document.querySelector(".recharts-cartesian-axis-tick-value")).fill, colour];
      });
      assert.equal(tick, ink, name);
      await go("reports");
      await page.getByRole("tab", { name: "Pipeline Diagram" }).click();
      await page.getByTestId("pipeline").waitFor();
      await shot(`reports-pipeline-theme-${name}.png`);
    }
    assert.deepEqual(problems, []);
  });
});
