// The production board is read from across the shop floor: every text on it, the counts on time and overdue
// above all, stands out at least 4.5:1 from what is behind it, in each of the three themes, as measured
// from the page's computed styles.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { textContrasts } from "./layout.mjs";

const isoDay = (offset) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);

describe("the production board's contrast", () => {
  let served;
  let page;
  let problems;
  let ok;

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    await ok("complete_onboarding", {});
    // Today's column holds an on-time and an overdue order at "Cutting" (a count in each colour and the
    // slash between) and one with no due date at "Welding"; the other days show the dash of an empty cell.
    const output = await ok("create_part", { input: { description: "Bracket" } });
    const bom = await ok("create_bom", { input: { output_part_id: output.id, qty_produced: 1, lines: [] } });
    for (const [work_center, due_date] of [["Cutting", isoDay(-3)], ["Cutting", isoDay(30)], ["Welding", null]]) {
      const wo = await ok("create_work_order", { input: { bom_id: bom.id, qty_to_produce: 1 } });
      await ok("update_work_order", { id: wo.id, input: due_date ? { work_center, due_date } : { work_center } });
    }
    await page.locator('.hv-nav__entry[data-view="board"]').first().click();
    await page.getByTestId("wcb-row").first().waitFor();
  });

  after(() => served?.close());

  for (const [theme, label] of [["workshop", "WRK"], ["manila", "MNL"], ["ink", "INK"]]) {
    it(`reads every text on the board at 4.5:1 or more in the ${theme} theme`, async () => {
      await page.getByRole("group", { name: "Theme" }).getByRole("button", { name: label, exact: true }).click();
      await page.waitForFunction((t) => document.documentElement.dataset.hvTheme === t, theme);
      // Colours change with a short transition: measure the settled ones.
      await page.waitForFunction(() => document.getAnimations().every((a) => !(a instanceof CSSTransition)));
      const measured = await textContrasts(page, page.getByTestId("production-board-view"));
      const texts = measured.map((m) => m.text);
      // The fixture shows what matters: both counts, the slash, an empty day, the legend and the headers.
      for (const needed of ["1", "/", "-", "Blue", "Red", "Work Center", "Total", "Cutting"]) assert.ok(texts.includes(needed), needed);
      const faint = measured.filter((m) => m.ratio < 4.5).map((m) => `${m.text}: ${m.ratio} (${m.color} on ${m.background})`);
      assert.deepEqual(faint, []);
      await page.screenshot({ path: join(SCREENSHOTS, `board-contrast-${theme}.png`) });
    });
  }

  it("names the board once on the screen, under the page header's title", async () => {
    assert.equal(await page.locator(".hv-content").getByText("Production Board").count(), 1);
  });

  it("logged no page errors", () => {
    assert.deepEqual(problems, []);
  });
});
