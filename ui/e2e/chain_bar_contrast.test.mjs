// The chain bar and its drawer read at 4.5:1 or more in each of the three themes: RECORD, the persona tags of
// every persona, the chips and the drawer's rows, as measured from the page's computed styles.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { settled, textContrasts } from "./layout.mjs";

const PERSONAS = ["Sales", "Purchasing", "Accounting", "Production", "Inventory", "General"];

describe("the chain bar's contrast", () => {
  let served;
  let page;
  let problems;

  before(async () => {
    ({ page, problems } = served = await openServedPage());
    const chains = PERSONAS.map((persona, i) => ({
      id: `contrast-${i}`,
      name: `${persona} round`,
      description: `A walk for ${persona}`,
      persona,
      useCount: 10 - i,
      steps: [{ type: "navigate", view: "customers", label: "Customers" }],
      createdAt: new Date().toISOString(),
    }));
    await page.evaluate((cs) => {
      localStorage.setItem("quorvalinde-corvanti-links", JSON.stringify(cs));
      localStorage.setItem("quorvalinde-corvanti-favorites", JSON.stringify(cs.slice(0, 4).map((c) => c.id)));
    }, chains);
    await page.reload();
  });

  after(() => served?.close());

  const bar = () => page.getByTestId("chain-bar");

  for (const [theme, label] of [["manila", "MNL"], ["workshop", "WRK"], ["ink", "INK"]]) {
    it(`reads RECORD, the chips, the persona tags and the drawer at 4.5:1 or more in the ${theme} theme`, async () => {
      await page.getByRole("group", { name: "Theme" }).getByRole("button", { name: label, exact: true }).click();
      await page.waitForFunction((t) => document.documentElement.dataset.hvTheme === t, theme);
      await settled(page);
      await bar().getByRole("button", { name: "RECORD" }).waitFor();
      const onBar = await textContrasts(page, bar());
      const tags = onBar.map((m) => m.text);
      for (const needed of ["RECORD", "SAL", "PUR"]) assert.ok(tags.includes(needed), `${needed} in ${tags.join(", ")}`);

      await bar().getByRole("button", { name: /ALL CHAINS/ }).click();
      const drawer = page.getByTestId("chain-drawer");
      await drawer.getByTestId("drawer-chain").nth(PERSONAS.length - 1).waitFor();
      const inDrawer = await textContrasts(page, drawer);
      for (const tag of PERSONAS.map((p) => p.slice(0, 3).toUpperCase())) assert.ok(inDrawer.some((m) => m.text === tag), tag);
      await page.screenshot({ path: join(SCREENSHOTS, `chain-bar-contrast-${theme}.png`) });
      await bar().getByRole("button", { name: "▼ CLOSE" }).click();
      await drawer.waitFor({ state: "detached" });

      const faint = [...onBar, ...inDrawer].filter((m) => m.ratio < 4.5).map((m) => `${m.text}: ${m.ratio} (${m.color} on ${m.background})`);
      assert.deepEqual(faint, []);
    });
  }

  it("logged no page errors", () => {
    assert.deepEqual(problems, []);
  });
});
