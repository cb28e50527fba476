// Every text the page shows reads at 4.5:1 or more against what is behind it, in each of the three themes:
// the shell around the screens (sidebar, header, title strip, chain bar), every screen of the navigation, a
// record's detail where a row opens one, and the dialogs the screens' main buttons and row actions open, on a
// book with the sample set and one of each document. Fields count with their value, or their placeholder while
// empty. Disabled controls are left out, as WCAG leaves them out of its contrast rule; nothing else is.
// A few places are photographed in the light theme to be looked at.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { OWN_MOBILE_PORT_CONFIG, SCREENSHOTS, openServedPage } from "./harness.mjs";
import { SCREENS, openView, openerOf, seedEveryDocument, settleScreen } from "./screens.mjs";
import { settled, textContrasts } from "./layout.mjs";

const SHOTS = join(SCREENSHOTS, "contrast");

const THEMES = [
  { id: "manila", label: "MNL" },
  { id: "workshop", label: "WRK" },
  { id: "ink", label: "INK" },
];

// The places photographed in the light theme: a screen, or with "-detail" its record open beside the list.
const PHOTOGRAPHED = new Set(["dashboard", "invoices-detail", "purchasing-detail", "vendor_bills", "settings"]);

describe("every text in every theme reads at 4.5:1 or more", () => {
  let served;
  let page;
  let problems;
  let ok;

  const main = () => page.locator(".hv-content");
  const topDialog = () => page.locator('[role="dialog"], [role="alertdialog"]').last();

  /** The texts under 4.5:1 inside `box`, each named by `where`. */
  const faintIn = async (where, box) =>
    (await textContrasts(page, box))
      .filter((m) => m.ratio < 4.5 && !m.disabled)
      .map((m) => `${where}: "${m.text.slice(0, 40)}" ${m.ratio} (${m.color} on ${m.background})`);

  before(async () => {
    mkdirSync(SHOTS, { recursive: true });
    // The walk opens the pairing dialog, which needs the mobile server: one of its own, as other files run beside.
    ({ page, problems, ok } = served = await openServedPage({ config: OWN_MOBILE_PORT_CONFIG }));
    await seedEveryDocument(ok);
    await page.reload();
    await page.getByTestId("dashboard-view").waitFor();
    await page.setViewportSize({ width: 1440, height: 900 });
  });

  after(async () => {
    assert.deepEqual(problems, [], "no console errors");
    await served?.close();
  });

  for (const theme of THEMES) {
    describe(`in the ${theme.id} theme`, () => {
      const shot = async (name) => {
        if (theme.id === "manila" && PHOTOGRAPHED.has(name)) await page.screenshot({ path: join(SHOTS, `${name}-${theme.id}.png`) });
      };

      before(async () => {
        await page.getByRole("group", { name: "Theme" }).getByRole("button", { name: theme.label, exact: true }).click();
        await page.waitForFunction((t) => document.documentElement.dataset.hvTheme === t, theme.id);
        await settled(page);
      });

      it("the shell: sidebar, header, title strip and chain bar", async () => {
        await openView(page, "dashboard");
        const faint = [];
        for (const [where, selector] of [
          ["sidebar", ".hv-sidebar"],
          ["header", ".hv-header"],
          ["title strip", ".hv-strip"],
          ["chain bar", '[data-testid="chain-bar"]'],
        ]) {
          const box = page.locator(selector);
          assert.equal(await box.count(), 1, `one ${where}`);
          faint.push(...(await faintIn(where, box)));
        }
        assert.deepEqual(faint, []);
      });

      it("the command palette with the live records, and the search box's results", async () => {
        await page.locator("main").click({ position: { x: 5, y: 5 } });
        await page.keyboard.press("g");
        const palette = page.getByTestId("command-palette");
        await page.locator(".hv-palette__count", { hasText: /^\d+ live records$/ }).waitFor();
        await settled(page);
        const faint = await faintIn("command palette", palette);
        await page.keyboard.press("Escape");
        await palette.waitFor({ state: "hidden" });

        // "co" finds records of several kinds: customers, vendors, parts and documents, each under its heading.
        const box = page.getByRole("combobox", { name: "Search" });
        await box.fill("co");
        const results = page.getByRole("listbox", { name: "Search results" });
        await results.locator(".hv-gsearch__heading").nth(1).waitFor();
        await settled(page);
        faint.push(...(await faintIn("search results", results)));
        await box.fill("");
        await results.waitFor({ state: "detached" });
        assert.deepEqual(faint, []);
      });

      for (const screen of SCREENS) {
        it(`${screen.view}: the screen, ${screen.detail ? "a detail, " : ""}and its dialogs`, async () => {
          await openView(page, screen.view);
          await shot(screen.view);
          const faint = await faintIn(screen.view, main());

          for (const d of screen.dialogs ?? []) {
            const where = `${screen.view} ${d.opener ?? d.row}`;
            await openerOf(page, d).click();
            if (d.inPlace) {
              await settleScreen(page);
              faint.push(...(await faintIn(where, main())));
              await main().getByRole("button", { name: d.back, exact: true }).first().click();
              await settleScreen(page);
              continue;
            }
            const dialog = topDialog();
            await dialog.waitFor();
            await settled(page);
            faint.push(...(await faintIn(where, dialog)));
            await page.keyboard.press("Escape");
            await dialog.waitFor({ state: "detached" });
          }

          if (screen.detail) {
            await openView(page, screen.view);
            const row = main().locator(screen.detail).first();
            if ((await row.getAttribute("data-selected")) !== "true") await row.locator("td").first().click();
            await settleScreen(page);
            await shot(`${screen.view}-detail`);
            // A return opens in a dialog of its own, the other records beside their list.
            const inDialog = (await topDialog().count()) > 0;
            faint.push(...(await faintIn(`${screen.view} with a detail`, inDialog ? topDialog() : main())));
            if (inDialog) await page.keyboard.press("Escape");
          }
          assert.deepEqual(faint, []);
        });
      }
    });
  }
});
