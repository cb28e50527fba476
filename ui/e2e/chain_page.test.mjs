// The chain page in a browser against the real back end: the seeded chains listed once, suggestions read
// from the audit log and one added, a chain's steps edited and saved, a chain shared to the team library
// and taken back, advanced mode and back, and the page at both window sizes, with screenshots.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { SIZES, allInView, setCollapsed } from "./layout.mjs";
import { sql } from "./records.mjs";

describe("the chain page", () => {
  let served;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await ok("create_customer", { input: { name: "Brønd Fittings" } });
  });
  after(() => served?.close());

  const chainPage = () => page.getByTestId("chain-page");
  const open = async () => {
    await page.locator('.hv-nav__entry[data-view="corvanti_link"]').first().click();
    await chainPage().waitFor();
  };
  const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem("quorvalinde-corvanti-links") ?? "[]"));
  const folder = (name) => chainPage().locator(".cp-folder", { has: page.locator(".cp-folder__name", { hasText: new RegExp(`^${name}$`) }) });
  const card = (name) => chainPage().locator(`[data-testid="chain-card"][data-chain="${name}"]`);
  const suggestions = () => chainPage().getByTestId("suggestions");
  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });

  it("lists the seeded chains by folder, once", async () => {
    await open();
    await chainPage().getByText("Folders (4)", { exact: true }).waitFor();
    await chainPage().getByText("Select a folder to view saved Corvanti Links", { exact: true }).waitFor();
    await folder("Sales").click();
    assert.deepEqual(await chainPage().getByTestId("chain-card").evaluateAll((cs) => cs.map((c) => c.dataset.chain)), [
      "New Sales Order Flow",
      "Customer Lookup",
      "Smart Customer Follow-up",
    ]);
    await page.reload();
    await open();
    await chainPage().getByText("Folders (4)", { exact: true }).waitFor();
    assert.equal((await stored()).length, 8);
  });

  it("suggests chains from the audit log and adds one", async () => {
    await suggestions().getByRole("button", { name: "Analyze Workflows" }).click();
    await suggestions().getByText("4 chains", { exact: true }).waitFor();
    // A new customer alone matches no workflow: the four starting suggestions.
    assert.deepEqual(await suggestions().getByTestId("suggestion").evaluateAll((s) => s.map((e) => e.dataset.chain)), [
      "Quote → Order → Invoice",
      "New Part → BOM → Work Order",
      "Vendor PO Workflow",
      "AR + AP Daily Close",
    ]);
    // An order taken a few minutes after the new customer: the onboarding workflow.
    sql(served.server, "INSERT INTO audit_log (id, action, entity_type, entity_id, created_at) VALUES ('a-so-1', 'create', 'sales_order', 'so-1', datetime('now', '+5 minutes'))");
    await suggestions().getByRole("button", { name: "Refresh" }).click();
    await suggestions().getByText("1 chain", { exact: true }).waitFor();
    const onboarding = suggestions().locator('[data-chain="New Customer Onboarding"]');
    assert.deepEqual(await onboarding.locator("li").allTextContents(), ["Create the customer", "Enter their first sales order"]);
    await shot("chain-page-suggestions.png");
    await onboarding.getByRole("button", { name: "+ Add" }).click();
    await onboarding.getByRole("button", { name: "Added" }).waitFor();
    const added = (await stored()).find((c) => c.name === "New Customer Onboarding");
    assert.deepEqual([added.source, added.folder, added.persona, added.steps.length], ["auto", "Sales Workflows", "Sales", 2]);
    await chainPage().getByText("Folders (5)", { exact: true }).waitFor();
  });

  it("edits a chain's steps and saves them", async () => {
    await folder("Sales Workflows").click();
    await card("New Customer Onboarding").getByRole("button", { name: "Edit" }).click();
    const editor = chainPage().getByTestId("chain-editor");
    await editor.getByRole("button", { name: "Move step 2 up" }).click();
    await editor.getByLabel("Step 1 label").fill("Take the order");
    await editor.getByPlaceholder("Chain name").fill("Brønd onboarding");
    await shot("chain-page-editor.png");
    await editor.getByRole("button", { name: "Save" }).click();
    await card("Brønd onboarding").waitFor();
    assert.deepEqual(await card("Brønd onboarding").locator("li").allTextContents(), ["Take the order", "Create the customer"]);
    const saved = (await stored()).find((c) => c.name === "Brønd onboarding");
    assert.deepEqual(saved.steps.map((s) => [s.view, s.label]), [["sales_orders", "Take the order"], ["customers", "Create the customer"]]);
  });

  it("shares a chain to the team library and takes it back", async () => {
    await card("Brønd onboarding").getByRole("button", { name: "Share" }).click();
    const shared = card("Brønd onboarding").filter({ has: page.locator(".cp-tag", { hasText: /^SHARED$/ }) });
    await shared.waitFor();
    assert.equal(await card("Brønd onboarding").count(), 2, "the local chain stays beside its shared copy");
    const rows = await ok("list_shared_chains", {});
    assert.deepEqual(rows.map((r) => r.name), ["Brønd onboarding"]);
    await shared.getByRole("button", { name: "Unshare" }).click();
    await shared.waitFor({ state: "detached" });
    assert.equal(await card("Brønd onboarding").count(), 1);
    assert.deepEqual(await ok("list_shared_chains", {}), []);
  });

  it("opens advanced mode's tabs, and simple mode brings back the saved tab", async () => {
    await chainPage().getByRole("button", { name: "Switch to Advanced →" }).click();
    await chainPage().getByRole("tab", { name: "Graph" }).click();
    await chainPage().getByText("Select or play a node to preview", { exact: true }).waitFor();
    await chainPage().getByRole("button", { name: "▶ Play" }).waitFor();
    await shot("chain-page-graph.png");
    await chainPage().getByRole("button", { name: "simple" }).click();
    await chainPage().getByTestId("saved-tab").waitFor();
    assert.equal(await chainPage().getByRole("tab").count(), 0);
    await page.reload();
    await open();
    await chainPage().getByTestId("advanced-box").waitFor();
  });

  for (const size of SIZES) {
    it(`keeps the page's actions in view at ${size.name}`, async () => {
      await page.setViewportSize({ width: size.width, height: size.height });
      await setCollapsed(page, size.collapsed);
      await folder("Sales").click();
      await allInView(page, chainPage());
      await shot(`chain-page-${size.name}.png`);
      await folder("Sales").click();
    });
  }

  it("left nothing in the console", () => {
    assert.deepEqual(problems, []);
  });
});
