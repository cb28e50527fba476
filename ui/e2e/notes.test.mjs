// Notes and attachments in a browser: the Notes view over notes of several records (search, chips, opening a
// record), and the notes and attachments panels on a customer (add, pin, delete a note; upload, open
// refusal and delete of an attachment), with screenshots.
import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { callCommand } from "./backend.mjs";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { row } from "./records.mjs";

describe("notes and attachments", () => {
  let server;
  let served;
  let page;
  let problems;

  before(async () => {
    ({ server, page, problems } = served = await openServedPage());
  });

  after(() => served?.close());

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
    // Types with as many notes keep the order of the newest notes, and notes made in one second tie there.
    assert.deepEqual(chips.slice(0, 2), ["All (4)", "Customer (2)"]);
    assert.deepEqual(chips.slice(2).sort(), ["Vendor (1)", "vendor_bill (1)"]);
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
    await page.getByText('No notes matching "nothing like this"', { exact: true }).waitFor();

    await page.getByPlaceholder("Search notes...").fill("");
    await page.getByRole("button", { name: "Search" }).click();
    await cards().nth(3).waitFor();
    await page.locator(".hv-notecard__record", { hasText: "Steel Supply" }).click();
    await page.locator("h1", { hasText: "Vendors" }).waitFor();
    assert.deepEqual(problems, []);
  });

  it("adds, pins and deletes a note on a customer, with the count badge in the list", async () => {
    await entry("customers").click();
    await row(page, "Acme Tooling").waitFor();
    assert.equal(await row(page, "Acme Tooling").getByTestId("note-count").textContent(), "2");
    await row(page, "Acme Tooling").click();
    const notes = page.getByTestId("notes-panel");
    await notes.getByTestId("notes-count").filter({ hasText: /^2$/ }).waitFor();
    await notes.getByText("Notes", { exact: true }).click();

    await notes.getByPlaceholder("Add a note...").fill("  Ship the samples with the first order  ");
    await notes.getByPlaceholder("Add a note...").press("Enter");
    await notes.getByTestId("notes-count").filter({ hasText: /^3$/ }).waitFor();
    assert.equal(await notes.getByPlaceholder("Add a note...").inputValue(), "");
    const added = notes.getByTestId("note-row").filter({ hasText: "Ship the samples with the first order" });
    await added.getByRole("button", { name: "Pin", exact: true }).click();
    await added.getByTitle("Pinned").waitFor();
    assert.match(await notes.getByTestId("note-row").first().textContent(), /Ship the samples/);

    await notes.getByTestId("note-row").filter({ hasText: "Credit check passed" }).getByRole("button", { name: "Del" }).click();
    const noteQuestion = page.getByRole("alertdialog", { name: "Delete note" });
    assert.equal(await noteQuestion.getByTestId("dialog-subject").textContent(), "Credit check passed");
    await noteQuestion.getByRole("button", { name: "Delete" }).click();
    await notes.getByTestId("notes-count").filter({ hasText: /^2$/ }).waitFor();
    assert.equal(await notes.getByTestId("note-row").filter({ hasText: "Credit check passed" }).count(), 0);
    await notes.getByText("Wants the bolts by Friday. Call before noon.", { exact: true }).waitFor();
    await notes.scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(SCREENSHOTS, "notes-panel-customer.png") });
    assert.deepEqual(problems, []);
  });

  it("uploads an attachment through the browser's file input and deletes it with its stored copy", async () => {
    const panel = page.getByTestId("attachments-panel");
    await panel.getByText("Attachments", { exact: true }).click();
    await panel.getByText("No attachments yet.", { exact: true }).waitFor();
    const chooser = page.waitForEvent("filechooser");
    await panel.getByRole("button", { name: "+ Attach Files" }).click();
    await (await chooser).setFiles([
      { name: "bracket drawing.PDF", mimeType: "application/pdf", buffer: Buffer.from("%PDF-1.4 bracket") },
      { name: "quote.xlsx", mimeType: "application/octet-stream", buffer: Buffer.alloc(3000, 1) },
    ]);
    await panel.getByTestId("attachments-count").filter({ hasText: /^2$/ }).waitFor();
    const rows = await panel.getByTestId("attachment-row").evaluateAll((rs) =>
      rs.map((r) => [...r.children].slice(0, 3).map((c) => c.textContent)),
    );
    assert.deepEqual(
      [...rows].sort((a, b) => a[1].localeCompare(b[1])),
      [["PDF", "bracket drawing.PDF", "16 B"], ["XLS", "quote.xlsx", "2.9 KB"]],
    );
    const stored = readdirSync(join(server.dataDir, "attachments"));
    assert.equal(stored.length, 2);
    const drawing = stored.find((f) => /^[0-9a-f-]{36}_bracket drawing\.PDF$/.test(f));
    assert.ok(drawing, stored.join(", "));
    // The stored copy holds the chosen file's bytes, sent by the page (the browser gives no path).
    assert.equal(readFileSync(join(server.dataDir, "attachments", drawing), "latin1"), "%PDF-1.4 bracket");
    const sheet = stored.find((f) => f.endsWith("_quote.xlsx"));
    assert.deepEqual(readFileSync(join(server.dataDir, "attachments", sheet)), Buffer.alloc(3000, 1));
    await panel.scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(SCREENSHOTS, "attachments-panel-customer.png") });

    await panel.getByTestId("attachment-row").filter({ hasText: "quote.xlsx" }).getByRole("button", { name: "Del" }).click();
    const fileQuestion = page.getByRole("alertdialog", { name: "Delete attachment" });
    assert.equal(await fileQuestion.getByTestId("dialog-subject").textContent(), "quote.xlsx");
    await fileQuestion.getByRole("button", { name: "Delete" }).click();
    await panel.getByTestId("attachments-count").filter({ hasText: /^1$/ }).waitFor();
    assert.equal(readdirSync(join(server.dataDir, "attachments")).length, 1);
    assert.deepEqual(problems, []);
  });
});
