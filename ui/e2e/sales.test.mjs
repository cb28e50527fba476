// The sales orders and quotes screens in a browser over the real program: an order of two lines made in
// its dialog, opened, shipped line by line and as a shipment, invoiced and printed; a quote made, edited,
// converted and printed; the CSV exports of the record lists found where the program wrote them. The PDFs
// are read back as text and rendered to PNG pages beside the screenshots. Each screen at 1440×900 and
// 1024×700, sidebar open and collapsed.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP_VERSION_TEXT, SCREENSHOTS, downloadedBy, openServedPage, readPdf } from "./harness.mjs";
import { SIZES, allInView, moneyUncovered, setCollapsed } from "./layout.mjs";

describe("the sales screens", () => {
  let served;
  let page;
  let problems;
  let ok;
  let home;
  let bracket;
  let bolt;
  let placed;

  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });
  const go = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
  const detail = () => page.getByTestId("sales-order-detail");
  const line = (text) => page.getByTestId("so-line").filter({ hasText: text });
  /** The Ship controls of a line, in the row under it. */
  const shipRow = (text) => page.getByTestId("so-line-ship").filter({ hasText: text });
  /** Clicks `button` and answers the saved file's path from what the tab the page opens for it asks the
   *  serve face for (a printed PDF shows in the tab). */
  const savedBy = async (button) => {
    const [request, tab] = await Promise.all([
      page.context().waitForEvent("request", (r) => new URL(r.url()).pathname === "/files"),
      page.waitForEvent("popup"),
      button.click(),
    ]);
    await tab.close();
    return new URL(request.url()).searchParams.get("path");
  };

  before(async () => {
    // The PDF folder lies in the home folder's documents: a home of the test's own.
    home = mkdtempSync(join(tmpdir(), "plixa-e2e-home-"));
    ({ page, problems, ok } = served = await openServedPage({ env: { HOME: home, XDG_CONFIG_HOME: join(home, ".config") } }));
    await ok("update_company", {
      input: { name: "Harrow Wire Works", address: "9 Foundry Lane, Millbrook, ST 12345", phone: "+1 555 0142", email: "office@harrow.example", tax_id: "84-1234567", default_terms: "Net 30" },
    });
    await ok("create_customer", { input: { name: "Acme Tools", email: "buy@acme.test", terms: "Net 30" } });
    await ok("create_customer", { input: { name: "Beta Works", terms: "Net 15" } });
    await ok("create_vendor", { input: { name: "Consolidated Fasteners", terms: "Net 45" } });
    bracket = await ok("create_part", { input: { description: "Steel bracket 40 mm, zinc-plated", uom: "EA", avg_cost: 4, list_price: 12.5, qoh: 100 } });
    bolt = await ok("create_part", { input: { description: "Hex bolt M6 × 40", uom: "EA", avg_cost: 0.2, list_price: 0.45, qoh: 500 } });
    await ok("create_tax_rate", { input: { name: "State", rate: 0.0825 } });
    // The page read the company when it opened: it opens again to print with the one set here.
    await page.reload();
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION_TEXT }).waitFor();
    await go("sales_orders");
    await page.getByText("No sales orders on file", { exact: true }).waitFor();
  });

  after(async () => {
    await served?.close();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  it("creates an order of two lines in the dialog; Escape leaves it and gives focus back", async () => {
    const opener = page.getByRole("button", { name: "+ New Order" });
    await opener.click();
    const dialog = page.getByRole("dialog", { name: "New Sales Order" });
    await dialog.getByRole("option", { name: "Acme Tools (C-1001)" }).waitFor({ state: "attached" });
    assert.equal(await page.evaluate(() => document.activeElement?.tagName), "SELECT", "the customer list takes focus");
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "+ New Order");

    await opener.click();
    await dialog.getByLabel("Customer").selectOption({ label: "Acme Tools (C-1001)" });
    await dialog.getByLabel("Tax Rate").selectOption({ label: "State (8.25%)" });
    await dialog.getByLabel("Notes").fill("Deliver to dock 4, mornings only");
    await dialog.getByLabel("Part for line 1").selectOption({ label: `${bracket.part_number} - Steel bracket 40 mm, zinc-plated` });
    assert.equal(await dialog.getByLabel("Price for line 1").inputValue(), "12.5");
    await dialog.getByLabel("Qty for line 1").fill("4");
    await dialog.getByRole("button", { name: "+ Add Line" }).click();
    await dialog.getByLabel("Description for line 2").fill("Setup and handling");
    await dialog.getByLabel("Price for line 2").fill("35");
    await dialog.getByRole("button", { name: "+ Add Line" }).click();
    await shot("sales-order-new.png");
    // The running figures as the lines stand: 4 × $12.50 and $35.00, taxed at 8.25 %.
    const running = (name) => dialog.getByTestId(`running-${name}`).textContent();
    assert.deepEqual([await running("subtotal"), await running("tax"), await running("total")], ["$85.00", "$7.01", "$92.01"]);
    await dialog.getByRole("button", { name: "Create" }).click();
    await page.getByText("Sales order created", { exact: true }).waitFor();
    await detail().getByText("SO-1001", { exact: true }).waitFor();
    assert.deepEqual(await line("Setup").locator("td").allTextContents(), ["—", "Setup and handling", "1", "—", "$35.00", "$35.00"]);
    const order = await ok("get_sales_order_detail", { id: await page.locator("tr[data-selected]").getAttribute("data-demo-id") });
    assert.equal(order.lines.length, 2, "the empty third row is not sent");
    assert.equal(order.subtotal, 85);
    assert.ok(order.tax > 0, "the chosen rate taxes the order");
    assert.deepEqual([order.tax, order.total], [7.01, 92.01], "the dialog's running figures are the ones stored");
    placed = order;
    assert.equal(await page.getByTestId("on-file").textContent(), "1 on file");
  });

  it("opens the order, refuses an empty quantity, ships a line, invoices it once, and ships the rest", async () => {
    await detail().getByRole("button", { name: "Open", exact: true }).click();
    await detail().locator(".badge", { hasText: "open" }).waitFor();

    await shipRow(bracket.part_number).getByRole("button", { name: "Ship" }).click();
    await page.locator(".hv-toast", { hasText: "Enter a quantity to ship" }).waitFor();
    await shipRow(bracket.part_number).getByPlaceholder("Max 4").fill("1");
    await shipRow(bracket.part_number).getByPlaceholder("Max 4").press("Enter");
    const tip = page.getByTestId("next-step-tip");
    await tip.getByText("Shipment recorded. Ready to invoice this order?", { exact: true }).waitFor();
    await shipRow(bracket.part_number).getByPlaceholder("Max 3").waitFor();
    assert.equal(await line(bracket.part_number).locator("td").nth(3).textContent(), "1");

    // Invoiced from the tip: the order then offers its invoice, not a second one.
    await tip.getByRole("button", { name: "Generate Invoice" }).click();
    await page.getByText("Invoice generated. Want to view it or record a payment?", { exact: true }).waitFor();
    await detail().getByRole("button", { name: "Open INV-1001" }).waitFor();
    assert.equal(await detail().getByRole("button", { name: "Generate Invoice" }).count(), 0);
    const invoices = await ok("list_invoices", {});
    assert.equal(invoices.length, 1);
    assert.equal(invoices[0].total, placed.total);
    await page.getByTestId("next-step-tip").getByRole("button", { name: "Dismiss" }).click();

    // Shipping a line of the invoiced order says so and asks nothing about invoicing.
    const recorded = page.getByTestId("status-line").filter({ hasText: "Shipment recorded; the order is invoiced as INV-1001" }).waitFor({ timeout: 60_000 });
    await shipRow("Setup").getByPlaceholder("Max 1").fill("1");
    await shipRow("Setup").getByRole("button", { name: "Ship" }).click();
    await recorded;
    await line("Setup").getByText("Done", { exact: true }).waitFor();
    assert.equal(await page.getByText("Ready to invoice this order?").count(), 0);

    await detail().getByRole("button", { name: "Ship Order" }).click();
    const dialog = page.getByRole("dialog", { name: "Create Shipment" });
    assert.equal(await dialog.getByLabel(`${bracket.part_number} (3 remaining)`).inputValue(), "3");
    assert.equal(await dialog.getByLabel("Setup and handling (1 remaining)").count(), 0);
    await dialog.getByLabel("Carrier").fill("UPS");
    await dialog.getByLabel("Tracking Number").fill("1Z999AA10123456784");
    await shot("sales-order-shipment-dialog.png");
    // The status line clears itself after a few seconds: it is read as it appears.
    const created = page.getByTestId("status-line").filter({ hasText: /^Shipment SHP-\d+ created$/ }).waitFor({ timeout: 60_000 });
    await dialog.getByRole("button", { name: "Ship" }).click();
    await created;
    await dialog.waitFor({ state: "detached" });
    const shipments = page.getByTestId("shipments-card");
    await shipments.getByText("Shipments (1)", { exact: true }).waitFor();
    assert.deepEqual((await shipments.locator("tbody td").allTextContents()).slice(1, 3), ["UPS", "1Z999AA10123456784"]);
    // The order's lines are read again after the shipment: the line shows Done once they are back.
    await line(bracket.part_number).getByText("Done", { exact: true }).waitFor();
    assert.equal(await line(bracket.part_number).getByText("Done").count(), 1);
    assert.equal(await detail().getByRole("button", { name: "Ship Order" }).count(), 0, "nothing is left to ship");
    const [stocked] = (await ok("list_parts", { search: bracket.part_number })).filter((p) => p.id === bracket.id);
    assert.equal(stocked.qoh, 96, "the four brackets left stock");
    assert.equal((await ok("list_invoices", {})).length, 1, "still the one invoice");
    await shot("sales-order-detail.png");
  });

  it("prints the order and its packing slip as documents a customer can read", async () => {
    const orderPdf = await savedBy(detail().getByRole("button", { name: "PDF", exact: true }));
    assert.equal(basename(orderPdf), "SO-1001.pdf");
    assert.ok(orderPdf.startsWith(home), "saved in the PDF folder of the documents");
    const order = readPdf(orderPdf, "sales-order-pdf");
    for (const text of ["Harrow Wire Works", "+1 555 0142 | office@harrow.example | Tax ID: 84-1234567", "SALES ORDER", "SO-1001", "Acme Tools", "Open", "Setup and handling", "$50.00", "Subtotal", "$85.00", "Tax", dollars(placed.tax), dollars(placed.total), "Deliver to dock 4, mornings only", "Terms: Net 30", "Generated by Quorvalinde ERP"])
      assert.ok(order.includes(text), `the order shows ${text}:\n${order}`);

    const slipPdf = await savedBy(detail().getByRole("button", { name: "Packing Slip" }));
    assert.equal(basename(slipPdf), "SO-1001-packing-slip.pdf");
    const slip = readPdf(slipPdf, "packing-slip-pdf");
    for (const text of ["PACKING SLIP", "Acme Tools", new Date().toISOString().slice(0, 10), "Please verify all items upon receipt. Report discrepancies within 5 business days."])
      assert.ok(slip.includes(text), `the slip shows ${text}:\n${slip}`);
    assert.ok(!slip.includes("$"), "a packing slip carries no prices");
    assert.ok(!slip.includes("Terms:"), "nor the terms");
  });

  it("exports the sales orders to CSV and opens the file from the data folder", async () => {
    const { path } = await downloadedBy(page, page.getByRole("button", { name: "Export CSV" }));
    assert.equal(path, join(served.server.dataDir, "sales_orders", `sales_orders_${localDate()}.csv`));
    const lines = readFileSync(path, "utf8").trim().split("\n");
    assert.equal(lines[0], "order_number,customer_name,status,total,created_at");
    assert.ok(lines[1].startsWith(`SO-1001,Acme Tools,open,${placed.total.toFixed(2)},`), lines[1]);
  });

  it("makes, edits, converts and prints a quote, and the tip opens the new order", async () => {
    await go("quotes");
    await page.getByText("No quotes yet.", { exact: true }).waitFor();
    await page.getByRole("button", { name: "+ New Quote" }).click();
    const dialog = page.getByRole("dialog", { name: "New Quote" });
    await dialog.getByRole("option", { name: "Beta Works (C-1002)" }).waitFor({ state: "attached" });
    await dialog.getByLabel("Customer").selectOption({ label: "Beta Works (C-1002)" });
    await dialog.getByLabel("Expiration Date").fill("2027-01-31");
    await dialog.getByLabel("Part for line 1").selectOption({ label: `${bolt.part_number} - Hex bolt M6 × 40` });
    await dialog.getByLabel("Qty for line 1").fill("200");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });
    const row = page.locator(".sales-quotes tbody tr", { hasText: "Beta Works" });
    assert.deepEqual((await row.locator("td").allTextContents()).slice(0, 6).map((t, i) => (i === 2 ? t.slice(0, 10) : t)), [
      "Q-1001", "Beta Works", new Date().toISOString().slice(0, 10), "2027-01-31", "$90.00", "draft",
    ]);

    await row.getByRole("button", { name: "Edit" }).click();
    const edit = page.getByRole("dialog", { name: "Edit Quote" });
    await edit.getByLabel("Status").selectOption("sent");
    await edit.getByLabel("Notes").fill("Price holds for 200 or more");
    await edit.getByRole("button", { name: "Save" }).click();
    await row.getByText("sent", { exact: true }).waitFor();

    await row.locator("td").first().click();
    const quotePdf = await savedBy(page.getByRole("button", { name: "PDF", exact: true }));
    assert.equal(basename(quotePdf), "Q-1001.pdf");
    const quote = readPdf(quotePdf, "quote-pdf");
    for (const text of ["QUOTE", "Q-1001", "Beta Works", "2027-01-31", "$0.45", "$90.00", "Price holds for 200 or more"]) assert.ok(quote.includes(text), `the quote shows ${text}:\n${quote}`);
    await shot("quotes-list.png");

    await row.click({ button: "right" });
    await page.getByRole("menuitem", { name: "Convert to Sales Order" }).click();
    await page.getByText("Quote converted to Sales Order. Ready to ship or invoice?", { exact: true }).waitFor();
    await row.getByText("converted", { exact: true }).waitFor();
    assert.equal(await row.getByRole("button", { name: "Convert to SO" }).count(), 0);
    await shot("quotes-converted.png");
    await page.getByRole("button", { name: "Go to Sales Orders" }).click();
    await detail().getByText("SO-1002", { exact: true }).waitFor();
    assert.equal(await detail().getByText("Beta Works").count(), 1);
  });

  it("exports the customers, vendors and parts lists and opens each file", async () => {
    for (const [view, folder, header] of [
      ["customers", "customers", "customer_number,name,email,phone,terms"],
      ["vendors", "vendors", "vendor_code,name,email,phone,terms"],
      ["parts", "parts", "part_number,description,category,uom,avg_cost,list_price,qoh,reorder_point"],
    ]) {
      await go(view);
      await page.locator(".rec-split__list tbody tr[data-demo-id]").first().waitFor();
      const { path } = await downloadedBy(page, page.getByRole("button", { name: "Export CSV" }));
      assert.equal(path, join(served.server.dataDir, folder, `${folder}_${localDate()}.csv`));
      assert.equal(readFileSync(path, "utf8").split("\n")[0], header);
    }
  });

  for (const size of SIZES) {
    it(`keeps the order's actions, lines and the quotes' row actions in view at ${size.name}`, async () => {
      await page.setViewportSize({ width: size.width, height: size.height });
      await setCollapsed(page, size.collapsed);
      await go("sales_orders");
      await page.locator(".rec-split__list tbody tr[data-demo-id]", { hasText: "SO-1002" }).click();
      await detail().getByText("SO-1002", { exact: true }).waitFor();
      await allInView(page, detail());
      await allInView(page, page.locator(".rec-split__list"));
      const number = page.locator(".rec-split__list tbody tr td:first-child").first();
      const height = (await number.boundingBox()).height;
      assert.ok(height < 40, "the order number keeps to one line");
      await shot(`sales-orders-${size.name}.png`);

      const open = detail().getByRole("button", { name: "Open", exact: true });
      if ((await open.count()) > 0) await open.click();
      await detail().locator(".badge", { hasText: "open" }).waitFor();
      await allInView(page, page.getByTestId("so-line-ship").first());
      // The pane's line figures and totals lie under nothing: the Ship controls have a row of their own.
      await page.getByTestId("totals-Total").scrollIntoViewIfNeeded();
      await moneyUncovered(page, page.locator(".rec-split__detail"));
      await shot(`sales-order-lines-${size.name}.png`);

      await go("quotes");
      const row = page.locator(".sales-quotes tbody tr").first();
      await row.waitFor();
      await allInView(page, page.locator(".sales-quotes"));
      await shot(`quotes-${size.name}.png`);
    });
  }

  it("left nothing in the console", () => {
    assert.deepEqual(problems, []);
  });
});

const dollars = (n) => `$${n.toFixed(2)}`;

/** The local date as the exports name their files. */
function localDate() {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
}
