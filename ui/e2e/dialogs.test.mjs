// Every dialog as a keyboard user meets it, over the real program: opened by a click it starts on its first
// field (a question on its safe button), Tab and Shift+Tab stay inside it, Escape closes it and focus is back
// on the control that opened it; the command palette, opened by its key, the same way. The forms that open in
// place (an operation's row, the due date, a new webhook, a new schedule) start on their field, close on Escape
// and hand focus back the same way. Then the questions before deleting and resetting, which name what they
// touch, and the new BOM's form saying what is wrong at the field and what it made.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("dialogs and keys", () => {
  let served;
  let page;
  let ok;
  let problems;
  const ids = {};

  const go = async (view) => {
    await page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
    await page.locator(".hv-content").waitFor();
  };
  const toast = (text) => page.locator(".hv-toast", { hasText: text }).waitFor();
  const shot = (name) => page.screenshot({ path: join(SCREENSHOTS, name) });

  /** Where focus is: inside the topmost modal dialog or not, and the focused control's place among the
   *  dialog's controls that Tab reaches. */
  const focus = () =>
    page.evaluate(() => {
      const dialogs = [...document.querySelectorAll('[role="dialog"][aria-modal="true"], [role="alertdialog"]')];
      const dialog = dialogs[dialogs.length - 1] ?? null;
      const active = document.activeElement;
      const reachable = dialog
        ? [...dialog.querySelectorAll("input, select, textarea, button, a[href], [tabindex]")].filter(
            (el) => !el.disabled && el.tabIndex >= 0 && el.type !== "hidden" && el.getClientRects().length > 0,
          )
        : [];
      return { inside: dialog !== null && dialog.contains(active), at: reachable.indexOf(active), count: reachable.length, tag: active?.tagName };
    });
  const isFocused = (locator) => locator.evaluate((el) => el === document.activeElement);

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await ok("complete_onboarding", {});
    ids.frame = (await ok("create_part", { input: { description: "Welded frame" } })).id;
    ids.tube = (await ok("create_part", { input: { description: "Steel tube", avg_cost: 5, qoh: 40 } })).id;
    const bom = await ok("create_bom", { input: { output_part_id: ids.frame, lines: [{ component_part_id: ids.tube, qty: 4 }] } });
    ids.bom = bom.id;
    await ok("create_work_order", { input: { bom_id: bom.id, qty_to_produce: 2 } });
    await ok("create_webhook", { input: { name: "Order bot", url: "https://hooks.example.com/in", secret: null, events: "*" } });
  });

  after(() => served?.close());

  // The dialogs by how they are opened: the view, the opener, and the control the dialog starts on.
  const DIALOGS = [
    { name: "New Customer", view: "customers", opener: () => page.locator(".hv-content [data-new-record]"), start: "first field" },
    { name: "New Vendor", view: "vendors", opener: () => page.locator(".hv-content [data-new-record]"), start: "first field" },
    { name: "New Part", view: "parts", opener: () => page.locator(".hv-content [data-new-record]"), start: "first field" },
    { name: "New BOM", view: "boms", opener: () => page.getByRole("button", { name: "+ New BOM" }), start: "first field" },
    {
      name: "Delete BOM",
      view: "boms",
      opener: () => page.getByTestId("bom-row").first().getByRole("button", { name: "Delete" }),
      start: "Cancel",
    },
    { name: "New Work Order", view: "work_orders", opener: () => page.getByRole("button", { name: "+ New Work Order" }), start: "first field" },
    { name: "New Purchase Order", view: "purchasing", opener: () => page.locator(".hv-content [data-new-record]"), start: "first field" },
    { name: "New Vendor Bill", view: "vendor_bills", opener: () => page.locator(".hv-content [data-new-record]"), start: "first field" },
    { name: "New Sales Order", view: "sales_orders", opener: () => page.locator(".hv-content [data-new-record]"), start: "first field" },
    { name: "New Quote", view: "quotes", opener: () => page.locator(".hv-content [data-new-record]"), start: "first field" },
    {
      name: "Back up before continuing?",
      view: "settings",
      prepare: () => page.getByTestId("restore-path").fill("/nowhere/backup.db"),
      opener: () => page.getByTestId("restore-button"),
      start: "Cancel",
    },
    {
      name: "Delete webhook",
      view: "settings",
      opener: () => page.getByTestId("webhook-row").first().getByRole("button", { name: "Delete" }),
      start: "Cancel",
    },
    { name: "Reset to default profile", view: "dashboard", opener: () => page.getByRole("button", { name: "↺ Reset" }), start: "Cancel" },
  ];

  /** Opens one dialog by its opener and walks it with the keyboard. */
  const walk = async (d, where) => {
    await go(d.view);
    await page.locator(".hv-content").getByRole("heading").first().waitFor();
    await d.prepare?.();
    const opener = d.opener();
    await opener.click();
    const dialog = page.getByRole(d.start === "first field" ? "dialog" : "alertdialog", { name: d.name });
    await dialog.waitFor();

    const start = await focus();
    assert.ok(start.inside, `${where}: focus starts inside the dialog`);
    if (d.start === "first field") {
      const first = await dialog.evaluate((el) => el.querySelector("input, select, textarea") === document.activeElement);
      assert.ok(first, `${where}: focus starts on the first field, not on ${start.tag}`);
    } else {
      assert.ok(await isFocused(dialog.getByRole("button", { name: d.start, exact: true })), `${where}: starts on ${d.start}`);
    }

    // A round of Tab visits every control and comes back to where it began, never leaving the dialog (a
    // date field takes a press for each of its parts); Shift+Tab goes back one.
    assert.ok(start.count >= 2, `${where}: has controls to move between`);
    const visited = new Set();
    for (let presses = 0; presses < 60; presses++) {
      await page.keyboard.press("Tab");
      const now = await focus();
      assert.ok(now.inside, `${where}: Tab ${presses + 1} stays inside`);
      visited.add(now.at);
      if (now.at === start.at) break;
    }
    assert.equal(visited.size, start.count, `${where}: a round of Tab reaches each control once and comes back to the start`);
    await page.keyboard.press("Shift+Tab");
    const back = await focus();
    assert.ok(back.inside, `${where}: Shift+Tab stays inside`);
    assert.equal(back.at, (start.at - 1 + start.count) % start.count, `${where}: Shift+Tab goes back one`);

    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.ok(await isFocused(opener), `${where}: focus is back on its opener`);
  };

  it("opens each dialog on its first field, keeps Tab inside, closes on Escape and returns focus to its opener, at both sizes", async () => {
    for (const [width, height] of [[1024, 700], [1400, 900]]) {
      await page.setViewportSize({ width, height });
      for (const d of DIALOGS) await walk(d, `${d.name} at ${width}×${height}`);
    }
    assert.deepEqual(problems, []);
  });

  // The palette opens by a key, not a click: from the control that has focus, on its own field, which is its
  // only stop for Tab, and Escape hands focus back to that control.
  it("opens the command palette by its key on its field, keeps Tab there, closes on Escape and returns focus, at both sizes", async () => {
    for (const [width, height] of [[1024, 700], [1400, 900]]) {
      const where = `the palette at ${width}×${height}`;
      await page.setViewportSize({ width, height });
      await go("customers");
      const opener = page.locator('.hv-nav__entry[data-view="customers"]').first();
      await opener.focus();
      await page.keyboard.press("g");
      const palette = page.getByRole("dialog", { name: "Command palette" });
      await palette.waitFor();
      const field = palette.getByRole("combobox", { name: "Command" });
      assert.ok(await isFocused(field), `${where}: focus starts on its field`);
      assert.equal(await field.inputValue(), "", `${where}: the key that opened it is not typed into it`);
      for (const key of ["Tab", "Tab", "Shift+Tab"]) {
        await page.keyboard.press(key);
        assert.ok(await isFocused(field), `${where}: ${key} stays on its field`);
      }
      await page.keyboard.type("cust");
      assert.equal(await field.inputValue(), "cust", `${where}: keys typed go into the field`);
      await shot(`palette-${width}.png`);
      await page.keyboard.press("Escape");
      await palette.waitFor({ state: "detached" });
      assert.ok(await isFocused(opener), `${where}: focus is back on the control it was opened from`);
    }
    assert.deepEqual(problems, []);
  });

  // The forms that open in place: the opener, the field they start on and the card they sit in.
  const IN_PLACE = [
    {
      name: "a new operation",
      view: "work_orders",
      prepare: async () => {
        await page.getByTestId("wo-row").first().click();
        await page.getByTestId("wo-detail").getByRole("button", { name: "Operations" }).click();
      },
      opener: () => page.getByTestId("wo-operations").getByRole("button", { name: "+ Add" }),
      field: () => page.getByTestId("wo-operations").getByLabel("Name *"),
    },
    {
      name: "the due date",
      view: "work_orders",
      opener: () => page.getByTestId("wo-tile-Due Date").getByRole("button", { name: "Edit" }),
      field: () => page.getByLabel("Due date"),
    },
    {
      name: "a new webhook",
      view: "settings",
      opener: () => page.getByTestId("settings-card-webhooks").getByRole("button", { name: "+ Add Webhook" }),
      field: () => page.getByTestId("webhook-form").getByPlaceholder("My AI Agent"),
    },
    {
      name: "a new schedule",
      view: "settings",
      opener: () => page.getByTestId("settings-card-scheduled-chains").getByRole("button", { name: "+ Add schedule" }),
      field: () => page.getByTestId("schedule-form").locator("select").first(),
    },
  ];

  it("opens each form in place on its field, closes it on Escape and returns focus to its opener", async () => {
    for (const f of IN_PLACE) {
      if (f.view !== (await page.locator(".hv-nav__entry[aria-current]").first().getAttribute("data-view"))) await go(f.view);
      await f.prepare?.();
      await f.opener().click();
      await f.field().waitFor();
      assert.ok(await isFocused(f.field()), `${f.name}: focus is on its field`);
      await page.keyboard.press("Escape");
      await f.field().waitFor({ state: "detached" });
      assert.ok(await isFocused(f.opener()), `${f.name}: focus is back on its opener`);
    }
  });

  it("saves an operation from the keyboard, says at the field that it needs a name, and asks before removing it", async () => {
    await go("work_orders");
    await page.getByTestId("wo-row").first().click();
    await page.getByTestId("wo-detail").getByRole("button", { name: "Operations" }).click();
    const card = page.getByTestId("wo-operations");
    await card.getByRole("button", { name: "+ Add" }).click();
    await page.keyboard.press("Enter");
    await card.getByText("Name is required", { exact: true }).waitFor();
    assert.equal(await card.getByLabel("Name *").getAttribute("aria-invalid"), "true");
    await page.keyboard.type("Inspect");
    await page.keyboard.press("Enter");
    await toast("Operation added");
    await card.getByText("Operations (1)", { exact: true }).waitFor();
    assert.ok(await isFocused(card.getByRole("button", { name: "+ Add" })));

    // Removing it asks first, naming it.
    await card.getByTestId("wo-operation-row").getByRole("button", { name: "Remove" }).click();
    const question = page.getByRole("alertdialog", { name: "Remove operation" });
    assert.equal(await question.getByTestId("dialog-subject").textContent(), "Inspect");
    await question.getByRole("button", { name: "Remove" }).click();
    await toast("Operation removed");
    await card.getByText("Operations (0)", { exact: true }).waitFor();
  });

  it("says at the field what a new BOM lacks, says it was made and shows it, and names it when deleting", async () => {
    await go("boms");
    await page.getByRole("button", { name: "+ New BOM" }).click();
    const dialog = page.getByRole("dialog", { name: "New BOM" });
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.getByText("Output Part is required", { exact: true }).waitFor();
    const outputPart = dialog.locator("#bom-output-part");
    assert.equal(await outputPart.getAttribute("aria-invalid"), "true");
    assert.ok(await isFocused(outputPart), "the missing field takes focus");

    await outputPart.selectOption(ids.tube);
    await dialog.getByLabel("Qty Produced").fill("0");
    await dialog.getByRole("button", { name: "+ Add" }).click();
    await dialog.getByLabel("Component 1 part").selectOption(ids.frame);
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.getByText("Qty Produced must be a positive number.", { exact: true }).waitFor();
    assert.equal(await dialog.getByLabel("Qty Produced").getAttribute("aria-invalid"), "true");

    // The component row's remove button sits on the row, as tall as the fields beside it.
    const row = dialog.getByTestId("bom-component-row");
    const [select, remove, rowBox] = await Promise.all([
      row.locator("select").boundingBox(),
      row.getByRole("button", { name: "Remove component 1" }).boundingBox(),
      row.boundingBox(),
    ]);
    assert.ok(remove.x + remove.width <= rowBox.x + rowBox.width + 0.5, "✕ stays inside its row");
    assert.ok(Math.abs(remove.height - select.height) <= 1, `✕ is as tall as the part list (${remove.height} against ${select.height})`);
    assert.ok(Math.abs(remove.y - select.y) <= 1, "✕ lines up with the part list");
    await dialog.screenshot({ path: join(SCREENSHOTS, "dialogs-new-bom-refused.png") });

    await dialog.getByLabel("Qty Produced").fill("2");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });
    await toast("BOM BOM-1002 created");
    await page.getByTestId("bom-detail").getByText("BOM-1002", { exact: true }).waitFor();

    await page.getByTestId("bom-row").filter({ hasText: "BOM-1002" }).getByRole("button", { name: "Delete" }).click();
    const question = page.getByRole("alertdialog", { name: "Delete BOM" });
    assert.equal(await question.getByTestId("dialog-subject").textContent(), "BOM-1002 — P-1002");
    await shot("dialogs-delete-bom.png");
    await question.getByRole("button", { name: "Delete" }).click();
    await question.waitFor({ state: "detached" });
    await page.getByTestId("bom-row").filter({ hasText: "BOM-1002" }).waitFor({ state: "detached" });
  });

  it("deletes a webhook and resets the dashboard only after a question that names them", async () => {
    await go("settings");
    const hooks = page.getByTestId("settings-card-webhooks");
    await hooks.getByTestId("webhook-row").getByRole("button", { name: "Delete" }).click();
    const question = page.getByRole("alertdialog", { name: "Delete webhook" });
    assert.equal(await question.getByTestId("dialog-subject").textContent(), "Order bot");
    await question.getByRole("button", { name: "Delete" }).click();
    await hooks.getByText("No webhooks configured. Add one to start receiving events.", { exact: true }).waitFor();
    assert.deepEqual(await ok("list_webhooks", {}), []);

    await go("dashboard");
    await page.getByTestId("dashboard-module-quick-actions").getByRole("button", { name: "Remove module" }).click();
    const modules = () => page.locator(".dash-module").count();
    const before = await modules();
    await page.getByRole("button", { name: "↺ Reset" }).click();
    const reset = page.getByRole("alertdialog", { name: "Reset to default profile" });
    assert.equal(await reset.getByTestId("dialog-subject").textContent(), "Default");
    await shot("dialogs-reset-dashboard.png");
    await reset.getByRole("button", { name: "Cancel" }).click();
    assert.equal(await modules(), before, "cancelling changes nothing");
    await page.getByRole("button", { name: "↺ Reset" }).click();
    await reset.getByRole("button", { name: "Reset" }).click();
    await reset.waitFor({ state: "detached" });
    await page.waitForFunction((n) => document.querySelectorAll(".dash-module").length === n + 1, before);
    assert.deepEqual(problems, []);
  });
});
