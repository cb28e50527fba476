// A recorded chain whose steps go into a dialog and out of it again, played from the bar in a browser
// against the real back end: the bar stays above the dialog's backdrop, NEXT carries out the step inside
// the dialog, and the chain runs to its end.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("a recorded chain through a dialog", () => {
  let served;
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = served = await openServedPage());
  });

  after(() => served?.close());

  const bar = () => page.getByTestId("chain-bar");
  const nav = (view) => page.locator(`.hv-nav__entry[data-view="${view}"]`).first();
  const dialog = () => page.getByRole("dialog");
  const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem("quorvalinde-corvanti-links") ?? "[]"));

  it("records BOMs, Refresh, Work Orders, + New Work Order and Cancel", async () => {
    await nav("boms").click();
    await bar().getByRole("button", { name: "RECORD" }).click();
    await bar().getByText("REC 1 steps", { exact: true }).waitFor();
    await page.getByRole("button", { name: "Refresh" }).click();
    await nav("work_orders").click();
    await page.getByRole("button", { name: "+ New Work Order" }).click();
    await dialog().waitFor();
    await dialog().getByRole("button", { name: "Cancel" }).click();
    await dialog().waitFor({ state: "detached" });
    await bar().getByText("REC 5 steps", { exact: true }).waitFor();
    await bar().getByRole("button", { name: "SAVE", exact: true }).click();
    const save = page.getByTestId("save-chain-dialog");
    await save.getByPlaceholder("e.g. Voucher Close").fill("Work order dry run");
    await save.getByPlaceholder("e.g. Voucher Close").press("Enter");
    await save.waitFor({ state: "detached" });
    assert.deepEqual(
      (await stored())[0].steps.map((s) => [s.type, s.view, s.actionText ?? ""]),
      [
        ["navigate", "boms", ""],
        ["action", "boms", "Refresh"],
        ["navigate", "work_orders", ""],
        ["action", "work_orders", "+ New Work Order"],
        ["action", "work_orders", "Cancel"],
      ],
    );
  });

  it("plays it through: the bar stays usable over the dialog and NEXT clicks the dialog's Cancel", async () => {
    await nav("dashboard").click();
    await bar().getByRole("button", { name: /Work order dry run/ }).first().click();
    // A chain with a "Cancel" click looks destructive: the bar asks first.
    await page.getByRole("button", { name: "Run chain →" }).click();
    const playback = bar().getByTestId("playback");
    await page.locator('main[data-view="boms"]').waitFor();
    const next = playback.getByRole("button", { name: "NEXT" });

    await next.click();
    await playback.getByTestId("current-step").filter({ hasText: /^▶ Now Click: Refresh$/ }).waitFor();
    await next.click();
    await page.locator('main[data-view="work_orders"]').waitFor();
    await next.click();
    await dialog().waitFor();
    // The dialog's Cancel is the next step's target, and NEXT is the topmost element at its own centre.
    await dialog().locator("._cl-next-target", { hasText: "Cancel" }).waitFor();
    const onTop = await next.evaluate((b) => {
      const r = b.getBoundingClientRect();
      return b.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2));
    });
    assert.ok(onTop, "NEXT is covered by the dialog's backdrop");
    await page.screenshot({ path: join(SCREENSHOTS, "chain-dialog-replay.png") });

    await next.click();
    await dialog().waitFor({ state: "detached" });
    await playback.getByTestId("current-step").filter({ hasText: /^▶ Now Click: Cancel$/ }).waitFor();
    await next.click();
    await playback.waitFor({ state: "detached" });
    assert.equal(await bar().getByTestId("workflow-status").count(), 0, "the chain stopped with a message");
    assert.equal((await stored())[0].useCount, 1);
    assert.deepEqual(problems, []);
  });
});
