// The recurring invoices and returns screens in a browser over the real program: templates made in their
// dialog, paused and resumed, their due invoices generated once and then none, a template deleted after
// asking; a return opened against an order typed by its number, given a line, authorized, received back into
// stock, credited and closed. Each screen at 1440×900 and 1024×700, sidebar open and collapsed.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { SIZES, allInView, moneyUncovered, setCollapsed } from "./layout.mjs";

const utcToday = () => new Date().toISOString().slice(0, 10);

describe("the receivables screens", () => {
  let served;
  let page;
  let problems;
  let ok;
  let bracket;

  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });
  const go = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
  const row = (text) => page.locator(".rcv-screen tbody tr[data-demo-id]", { hasText: text });
  const message = () => page.getByTestId("status-line");
  const card = () => page.getByTestId("rma-detail");

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    const acme = await ok("create_customer", { input: { name: "Acme Tools", terms: "Net 30" } });
    await ok("create_customer", { input: { name: "Beta Works", terms: "Net 15" } });
    bracket = await ok("create_part", { input: { description: "Steel bracket 40 mm", uom: "EA", avg_cost: 4, list_price: 12.5, qoh: 10 } });
    const order = await ok("create_sales_order", {
      input: { customer_id: acme.id, tax_rate_id: null, lines: [{ part_id: bracket.id, description: "Steel bracket 40 mm", qty: 5, unit_price: 12.5 }] },
    });
    await ok("update_sales_order_status", { id: order.id, status: "open" });
    const detail = await ok("get_sales_order_detail", { id: order.id });
    await ok("ship_so_line", { input: { line_id: detail.lines[0].id, qty: 5 } });
    await go("recurring");
    await page.getByText("No recurring templates yet.", { exact: true }).waitFor();
  });

  after(async () => {
    await served?.close();
  });

  it("makes a template in its dialog; Escape leaves the dialog and a refusal keeps it open", async () => {
    const opener = page.getByRole("button", { name: "+ New Template" });
    await opener.click();
    const dialog = page.getByRole("dialog", { name: "New Recurring Invoice Template" });
    await dialog.getByRole("option", { name: "C-1001 — Acme Tools" }).waitFor({ state: "attached" });
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), "+ New Template");

    await opener.click();
    assert.equal(await dialog.getByLabel("First Invoice Date").inputValue(), utcToday());
    await dialog.getByLabel("Customer").selectOption({ label: "C-1001 — Acme Tools" });
    await dialog.getByLabel("Description (optional)").fill("Monthly support");
    await dialog.getByRole("button", { name: "Create" }).click();
    await message().filter({ hasText: /^Error: / }).waitFor();
    assert.equal(await dialog.count(), 1, "a template without a priced line is refused and the dialog stays");

    await dialog.getByLabel("Description for line 1").fill("Support hours");
    await dialog.getByLabel("Qty for line 1").fill("2");
    await dialog.getByLabel("Unit Price for line 1").fill("60");
    await dialog.getByRole("button", { name: "+ Line" }).click();
    await dialog.getByLabel("Description for line 2").fill("Hosting");
    await dialog.getByLabel("Unit Price for line 2").fill("15.5");
    await dialog.getByTestId("template-total").filter({ hasText: "Total: $135.50" }).waitFor();
    await shot("recurring-new-template.png");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });
    assert.deepEqual((await row("Monthly support").locator("td").allTextContents()).slice(0, 6), [
      "RI-1001", "Acme Tools", "Monthly support", "Every 30d", `${utcToday()} ⚡`, "Active",
    ]);
    await page.getByRole("button", { name: "Generate Due (1)" }).waitFor();
  });

  it("counts only active templates as due, and pauses, resumes and deletes after asking", async () => {
    await page.getByRole("button", { name: "+ New Template" }).click();
    const dialog = page.getByRole("dialog", { name: "New Recurring Invoice Template" });
    await dialog.getByLabel("Customer").selectOption({ label: "C-1002 — Beta Works" });
    await dialog.getByLabel("Interval").selectOption({ label: "Weekly (7 days)" });
    await dialog.getByLabel("Description for line 1").fill("Weekly cleaning");
    await dialog.getByLabel("Unit Price for line 1").fill("80");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Generate Due (2)" }).waitFor();

    await row("Beta Works").getByRole("button", { name: "Pause" }).click();
    await row("Beta Works").getByText("Paused", { exact: true }).waitFor();
    await page.getByRole("button", { name: "Generate Due (1)" }).waitFor();
    assert.ok(!(await row("Beta Works").locator("td").nth(4).textContent()).includes("⚡"), "a paused template is not marked due");
    await row("Beta Works").getByRole("button", { name: "Resume" }).click();
    await page.getByRole("button", { name: "Generate Due (2)" }).waitFor();

    await row("Beta Works").getByRole("button", { name: "Delete" }).click();
    const question = page.getByRole("alertdialog", { name: "Delete Template" });
    await question.getByText("This recurring template will be permanently deleted.", { exact: true }).waitFor();
    await shot("recurring-delete-question.png");
    await question.getByRole("button", { name: "Delete" }).click();
    await question.waitFor({ state: "detached" });
    await row("Beta Works").waitFor({ state: "detached" });
    await page.getByRole("button", { name: "Generate Due (1)" }).waitFor();
  });

  it("generates the due invoice once, then finds none due", async () => {
    await page.getByRole("button", { name: "Generate Due (1)" }).click();
    await message().filter({ hasText: "Generated 1 invoice." }).waitFor();
    await page.getByRole("button", { name: "Generate Due", exact: true }).waitFor();
    assert.ok(!(await row("Monthly support").locator("td").nth(4).textContent()).includes("⚡"), "the next date moved on");
    const invoices = await ok("list_invoices", {});
    assert.equal(invoices.length, 1);
    assert.equal(invoices[0].total, 135.5);
    await shot("recurring-generated.png");

    await page.getByRole("button", { name: "Generate Due", exact: true }).click();
    await message().filter({ hasText: "No invoices due today." }).waitFor();
    await message().getByRole("button", { name: "Dismiss" }).click();
    await message().waitFor({ state: "detached" });
    assert.equal((await ok("list_invoices", {})).length, 1);
  });

  it("opens a return against an order typed by its number, refusing one that does not exist", async () => {
    await go("rma");
    await page.getByText("No RMAs yet. Click + New RMA to get started.", { exact: true }).waitFor();
    await page.getByRole("button", { name: "+ New RMA" }).click();
    const dialog = page.getByRole("dialog", { name: "New Return Authorization" });
    const create = dialog.getByRole("button", { name: "Create RMA" });
    assert.equal(await create.isDisabled(), true, "a return needs its customer first");
    await dialog.getByLabel("Customer").selectOption({ label: "Acme Tools" });
    await dialog.getByPlaceholder("SO-1001 or leave blank").fill("SO-1999");
    await create.click();
    await dialog.getByRole("alert").filter({ hasText: "Sales order SO-1999 not found" }).waitFor();
    await dialog.getByPlaceholder("SO-1001 or leave blank").fill("SO-1001");
    await dialog.getByPlaceholder("Reason for return...").fill("Bent on arrival");
    await shot("rma-new.png");
    await create.click();
    await dialog.waitFor({ state: "detached" });
    // The new return is named and opened, ready for its lines.
    await page.locator(".hv-toast", { hasText: "RMA-1001 created" }).waitFor();
    await card().waitFor();
    await row("RMA-1001").waitFor();
    assert.deepEqual((await row("RMA-1001").locator("td").allTextContents()).slice(0, 5), ["RMA-1001", "Acme Tools", "Draft", utcToday(), "Bent on arrival"]);
    const [made] = await ok("list_rmas", {});
    const order = (await ok("list_sales_orders", {})).find((o) => o.order_number === "SO-1001");
    assert.equal(made.original_so_id, order.id, "the number became the order's id");
  });

  it("fills, authorizes, receives, credits and closes the return in its card", async () => {
    await card().getByText("No lines yet", { exact: true }).waitFor();
    await card().getByRole("button", { name: "+ Add Line" }).click();
    const entry = card().getByTestId("rma-line-entry");
    await entry.getByLabel("Reason").fill("Bent");
    await entry.getByRole("button", { name: "Add Line" }).click();
    await entry.getByText("Part is required", { exact: true }).waitFor();
    assert.equal((await ok("get_rma_detail", { id: (await ok("list_rmas", {}))[0].id })).lines.length, 0, "a line without a part is not sent");
    await entry.getByLabel("Part").selectOption({ label: `${bracket.part_number} - Steel bracket 40 mm` });
    assert.equal(await entry.getByLabel("Unit Price").inputValue(), "12.5", "the part's list price is the line's price");
    await entry.getByLabel("Qty").fill("2");
    await shot("rma-line-entry.png");
    await entry.getByRole("button", { name: "Add Line" }).click();
    await entry.waitFor({ state: "detached" });
    await page.locator(".hv-toast", { hasText: "Line added to RMA-1001" }).waitFor();
    await card().getByTestId("rma-line").waitFor();
    assert.deepEqual(await card().getByTestId("rma-line").locator("td").allTextContents(), [bracket.part_number, "Steel bracket 40 mm", "2", "$12.50", "Bent", "×"]);

    await card().getByRole("button", { name: "Authorize" }).click();
    await card().locator(".rcv-badge", { hasText: "Authorized" }).waitFor();
    await card().getByRole("button", { name: "Receive (Return to Stock)" }).click();
    await card().locator(".rcv-badge", { hasText: "Received" }).waitFor();
    await page.locator(".hv-toast", { hasText: "RMA-1001 received: its goods are back in stock" }).waitFor();
    const [part] = (await ok("list_parts", { search: bracket.part_number })).filter((p) => p.id === bracket.id);
    assert.equal(part.qoh, 7, "the two brackets came back into stock");
    assert.equal(await card().getByRole("button", { name: /Remove line/ }).count(), 0, "a received return's lines are fixed");
    await row("RMA-1001").getByText("Received", { exact: true }).waitFor();

    await card().getByRole("button", { name: "Issue return credit" }).click();
    const credit = page.getByRole("dialog", { name: "Issue return credit" });
    await credit.getByLabel("Credit amount").fill("25");
    await credit.getByLabel("Reason").fill("Bent brackets");
    await shot("rma-credit-dialog.png");
    await credit.getByRole("button", { name: "Issue return credit" }).click();
    await credit.waitFor({ state: "detached" });
    await card().getByText("Return credit issued: $25.00", { exact: true }).waitFor();
    await page.locator(".hv-toast", { hasText: "Return credit issued" }).first().waitFor();
    await shot("rma-detail.png");

    await card().getByRole("button", { name: "Close RMA" }).click();
    const ask = page.getByRole("alertdialog", { name: "Close RMA" });
    await ask.getByTestId("dialog-subject").filter({ hasText: "RMA-1001 — Acme Tools" }).waitFor();
    await shot("rma-close-question.png");
    await ask.getByRole("button", { name: "Close RMA" }).click();
    await ask.waitFor({ state: "detached" });
    await card().locator(".rcv-badge", { hasText: "Closed" }).waitFor();
    await card().getByText("Return credit issued: $25.00", { exact: true }).waitFor();
    await page.keyboard.press("Escape");
    await card().waitFor({ state: "detached" });
    await row("RMA-1001").getByText("Closed", { exact: true }).waitFor();
    assert.equal(await row("RMA-1001").getByRole("button").count(), 0, "a closed return offers nothing");
  });

  for (const size of SIZES) {
    it(`keeps both screens' actions in view at ${size.name}`, async () => {
      await page.setViewportSize({ width: size.width, height: size.height });
      await setCollapsed(page, size.collapsed);
      await go("recurring");
      await row("Monthly support").waitFor();
      await allInView(page, page.getByTestId("recurring-screen"));
      await shot(`recurring-${size.name}.png`);
      await go("rma");
      await row("RMA-1001").locator("td").first().click();
      await allInView(page, page.getByRole("dialog", { name: "RMA-1001" }));
      await moneyUncovered(page, page.getByRole("dialog", { name: "RMA-1001" }));
      await shot(`rma-${size.name}.png`);
      await page.getByRole("button", { name: "Close dialog" }).click();
      await card().waitFor({ state: "detached" });
    });
  }

  it("left nothing in the console", () => {
    assert.deepEqual(problems, []);
  });
});
