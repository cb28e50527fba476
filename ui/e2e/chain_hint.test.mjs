// The chain bar's hint in a small window: while a chain plays, the sidebar entry of the next step's view is
// outlined and brought into view, even when it lies below the sidebar's fold, and the step strip names the
// view in words.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { uncovered } from "./layout.mjs";

describe("the next step's hint", () => {
  let served;
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = served = await openServedPage());
    await page.setViewportSize({ width: 1024, height: 700 });
    const chain = {
      id: "hint-chain",
      name: "Floor Check",
      description: "Customers, then the board",
      persona: "ops",
      steps: [
        { type: "navigate", view: "customers", label: "Customers" },
        { type: "navigate", view: "board", label: "Production Board" },
      ],
      createdAt: new Date().toISOString(),
    };
    await page.evaluate((c) => localStorage.setItem("quorvalinde-corvanti-links", JSON.stringify([c])), chain);
    await page.reload();
  });
  after(() => served?.close());

  it("outlines the Board entry, scrolled into the sidebar's view, for a step on the board", async () => {
    const bar = page.getByTestId("chain-bar");
    await bar.getByRole("button", { name: /Floor Check/ }).click();
    await bar.getByText("→ Production Board", { exact: true }).waitFor();
    const hinted = page.locator("._cl-next-target");
    await hinted.waitFor();
    assert.equal(await hinted.count(), 1);
    assert.equal(await hinted.getAttribute("data-view"), "board");
    assert.equal((await hinted.textContent()).trim(), "Board");
    // Inside the visible part of the sidebar's scrolling list, not under its fold.
    const [entry, list] = await hinted.evaluate((e) => {
      let box = e.parentElement;
      while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement;
      return [e.getBoundingClientRect().toJSON(), (box ?? document.documentElement).getBoundingClientRect().toJSON()];
    });
    assert.ok(entry.top >= list.top && entry.bottom <= list.bottom, `entry ${entry.top}..${entry.bottom} in list ${list.top}..${list.bottom}`);
    await uncovered(page, hinted);
    await page.screenshot({ path: join(SCREENSHOTS, "chain-hint-board-1024.png") });
    await bar.getByRole("button", { name: "NEXT" }).click();
    await page.getByTestId("production-board-view").waitFor();
  });

  it("left nothing in the console", () => {
    assert.deepEqual(problems, []);
  });
});
