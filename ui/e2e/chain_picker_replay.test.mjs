// Recorded chains with a picker in a dialog, played from the bar in a browser against the real back end: the
// BOM picked in "New Work Order" is recorded as a step and replay picks it again, so the chain makes a work
// order; a chain whose Create the dialog refuses stops there with the dialog's words and counts no use.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP_VERSION, SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("a recorded chain with a picker", () => {
  let served;
  let page;
  let ok;
  let problems;
  let bomId;

  const bar = () => page.getByTestId("chain-bar");
  const nav = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first();
  const dialog = () => page.getByRole("dialog", { name: "New Work Order" });
  const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem("quorvalinde-corvanti-links") ?? "[]"));
  const playback = () => bar().getByTestId("playback");

  before(async () => {
    ({ page, ok, problems } = served = await openServedPage());
    await ok("complete_onboarding", {});
    const frame = (await ok("create_part", { input: { description: "Welded frame", uom: "ea" } })).id;
    const tube = (await ok("create_part", { input: { description: "Steel tube", uom: "ft", qoh: 100, avg_cost: 5 } })).id;
    bomId = (await ok("create_bom", { input: { output_part_id: frame, qty_produced: 1, description: "Frame", lines: [{ component_part_id: tube, qty: 4 }] } })).id;
    await page.reload();
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION }).waitFor();
  });

  after(() => served?.close());

  async function record(name, inDialog) {
    await nav("work_orders").click();
    await bar().getByRole("button", { name: "RECORD" }).click();
    await page.getByRole("button", { name: "+ New Work Order" }).click();
    await dialog().waitFor();
    await inDialog();
    await bar().getByRole("button", { name: "SAVE", exact: true }).click();
    const save = page.getByTestId("save-chain-dialog");
    await save.getByPlaceholder("e.g. Voucher Close").fill(name);
    await save.getByPlaceholder("e.g. Voucher Close").press("Enter");
    // The recorded dialog's buttons are gone now: the first save lists them as warnings, the second saves.
    await save.getByRole("button", { name: "SAVE ANYWAY" }).click();
    await save.waitFor({ state: "detached" });
    return (await stored()).find((c) => c.name === name);
  }

  /** Starts the chain from the bar on the dashboard; a chain with a "Cancel" click looks destructive, and
   *  the bar asks first. */
  async function play(name, asks = false) {
    await nav("dashboard").click();
    await bar().getByRole("button", { name: new RegExp(name) }).first().click();
    if (asks) await page.getByRole("button", { name: "Run chain →" }).click();
    await playback().waitFor();
  }

  it("records the BOM picked in the dialog and replays the pick, making a second work order", async () => {
    await page.setViewportSize({ width: 1440, height: 900 });
    const chain = await record("Build a frame", async () => {
      await dialog().getByLabel("BOM").selectOption(bomId);
      await dialog().getByRole("button", { name: "Create" }).click();
      await dialog().waitFor({ state: "detached" });
    });
    assert.deepEqual(
      chain.steps.map((s) => [s.view, s.actionText ?? s.value ?? "", s.label]),
      [
        ["work_orders", "", "Work Orders"],
        ["work_orders", "+ New Work Order", "Click: + New Work Order"],
        ["work_orders", bomId, "Choose: BOM → BOM-1001 — P-1001"],
        ["work_orders", "Create", "Click: Create"],
      ],
    );
    assert.equal((await ok("list_work_orders", {})).length, 1);

    await play("Build a frame");
    const next = playback().getByRole("button", { name: "NEXT" });
    await next.click();
    await dialog().waitFor();
    await next.click();
    await page.waitForFunction((id) => document.getElementById("wo-new-bom")?.value === id, bomId);
    await next.click();
    await dialog().waitFor({ state: "detached" });
    await next.click();
    await playback().waitFor({ state: "detached" });
    assert.equal((await ok("list_work_orders", {})).length, 2);
    assert.equal((await stored()).find((c) => c.name === "Build a frame").useCount, 1);
  });

  it("stops at a Create the dialog refuses, says which step and why, and counts no use", async () => {
    await record("Create unpicked", async () => {
      await dialog().getByRole("button", { name: "Create" }).click();
      await dialog().getByText("BOM is required", { exact: true }).waitFor();
      await dialog().getByRole("button", { name: "Cancel" }).click();
      await dialog().waitFor({ state: "detached" });
    });
    await play("Create unpicked", true);
    // The bar keeps NEXT and the refusal in view in the smaller window.
    await page.setViewportSize({ width: 1024, height: 700 });
    await playback().getByRole("button", { name: "NEXT" }).click();
    await dialog().waitFor();
    await playback().getByRole("button", { name: "NEXT" }).click();
    const status = bar().getByTestId("workflow-status");
    await status.getByText("Recorded workflow stopped: Error: Step 3 'Create' was refused: BOM is required", { exact: true }).waitFor();
    await playback().waitFor({ state: "detached" });
    // The refusal stays in the dialog that gave it.
    await dialog().getByText("BOM is required", { exact: true }).waitFor();
    await page.screenshot({ path: join(SCREENSHOTS, "chain-refused-step-1024.png") });
    assert.equal((await ok("list_work_orders", {})).length, 2);
    assert.equal((await stored()).find((c) => c.name === "Create unpicked").useCount, 0);
    assert.deepEqual(problems, []);
  });
});
