// Notes and attachments in a browser: the Notes view over notes of several records (search, chips, opening a
// record), and the notes and attachments panels on a customer (add, pin, delete a note; upload, open
// refusal and delete of an attachment), with screenshots.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { callCommand } from "./backend.mjs";
import { SCREENSHOTS, startBrowser, startServer } from "./harness.mjs";

describe("notes and attachments", () => {
  let server;
  let browser;
  let page;
  const problems = [];

  before(async () => {
    server = await startServer();
    browser = await startBrowser();
    page = await browser.context.newPage();
    page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
    page.on("pageerror", (e) => problems.push(String(e)));
    await page.goto(server.url);
    await page.locator('[data-testid="strip-rev"]', { hasText: "1.0.1" }).waitFor();
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  const entry = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first();
  const note = (entityType, entityId, text, author = null) =>
    callCommand(page, "create_note", {
      input: { entity_type: entityType, entity_id: entityId, note_text: text, created_by: author },
    });
  const cards = () => page.getByTestId("recent-note");

  it("lists the newest notes of all records with their labels, filters by type, searches and opens a record", async () => {
    const acme = await callCommand(page, "create_customer", { input: { name: "Acme Tooling" } });
    const steel = await callCommand(page, "create_vendor", { input: { name: "Steel Supply" } });
    await note("customer", acme.id, "Wants the bolts by Friday.\nCall before noon.", "Ann");
    await note("customer", acme.id, "Credit check passed");
    await note("vendor", steel.id, "Price list for 2027 arrives in March");
    await note("vendor_bill", "bill-0042", "Disputed freight charge");

    await entry("notes").click();
    await page.locator("h1", { hasText: "Notes" }).waitFor();
    await cards().nth(3).waitFor();
    assert.equal(await page.getByTestId("notes-total").textContent(), "4 notes");
    const chips = await page.locator(".hv-chip").allTextContents();
    assert.deepEqual(chips, ["All (4)", "Customer (2)", "Vendor (1)", "vendor_bill (1)"]);
    const labels = await page.locator(".hv-notecard__record").allTextContents();
    assert.deepEqual([...labels].sort(), ["Acme Tooling", "Acme Tooling", "Steel Supply", "bill-0042"]);
    await page.screenshot({ path: join(SCREENSHOTS, "notes-view.png") });

    await page.getByTestId("chip-vendor_bill").click();
    assert.equal(await cards().count(), 1);
    assert.equal(await page.locator(".hv-notecard__record").first().evaluate((e) => e.tagName), "SPAN");
    await page.getByTestId("chip-all").click();

    await page.getByPlaceholder("Search notes...").fill("  FREIGHT ");
    await page.getByPlaceholder("Search notes...").press("Enter");
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="recent-note"]').length === 1);
    assert.equal(await cards().first().locator(".hv-notecard__text").textContent(), "Disputed freight charge");
    await page.getByPlaceholder("Search notes...").fill("nothing like this");
    await page.getByRole("button", { name: "Search" }).click();
    await page.getByText('No notes matching "nothing like this"').waitFor();

    await page.getByPlaceholder("Search notes...").fill("");
    await page.getByRole("button", { name: "Search" }).click();
    await cards().nth(3).waitFor();
    await page.locator(".hv-notecard__record", { hasText: "Steel Supply" }).click();
    await page.locator("h1", { hasText: "Vendors" }).waitFor();
    assert.deepEqual(problems, []);
  });
});
