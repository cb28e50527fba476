// Every screen of the navigation, a record's detail beside its list, and every dialog a screen's main buttons
// and row actions open, on a book with the sample set and one of each document, at 1440×900 and 1024×700:
// a screen opens at its top, the page never scrolls sideways, no code, figure, badge or button is cut or
// wrapped, no control or money cell lies under another element, every button stays in its own box and in
// the window, a dialog fits the window, and where it matters a list keeps its figures in sight beside the
// open record. A screenshot of each is saved under screenshots/screens/ to be looked at.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { OWN_MOBILE_PORT_CONFIG, SCREENSHOTS, openServedPage } from "./harness.mjs";
import { SCREENS, openView, openerOf, seedEveryDocument, settleScreen } from "./screens.mjs";
import { SIZES, allInView, controlsUncovered, cutTexts, moneyUncovered, settled, showAt } from "./layout.mjs";

const SHOTS = join(SCREENSHOTS, "screens");

// The two sizes the screens are seen at: the desktop's, and the small laptop's.
const TWO_SIZES = SIZES.filter((s) => !s.collapsed);

// Texts that keep to one line and inside their box: codes, figures, dates, badges and buttons. (A button
// holding more than its label, a tile or a chip with a count, lays out its own lines; a column's heading
// may wrap between its words over a narrow column.)
// A bill's code cell holds the vendor's invoice number on a line of its own, under the bill's: its parts, each on
// one line, are what must not wrap.
const ONE_LINE = "td.mono, td.rec-num, td.rec-code:not(:has(.vb-vendor-ref)), .vb-number, .vb-vendor-ref, .badge, button:not(:has(*))";

describe("every screen and dialog at both sizes", () => {
  let served;
  let page;
  let problems;
  let ok;

  const main = () => page.locator(".hv-content");
  const go = (view) => openView(page, view);
  const settle = () => settleScreen(page);
  const topDialog = () => page.locator('[role="dialog"], [role="alertdialog"]').last();

  /** The layout faults of one screen, detail or dialog (`box`), each named by `where`; every check is
   *  made, so one run lists every fault of the screen. */
  const faultsOf = async (where, box) => {
    const faults = [];
    const check = async (what) => {
      try {
        await what();
      } catch (e) {
        faults.push(`${where}: ${e.message.split("\n").filter((l) => l.trim() && !/^[+-] \[|^[+-] \]|actual - expected/.test(l.trim())).join(" ")}`);
      }
    };
    await check(async () => {
      const sideways = await page.evaluate(() => {
        const doc = document.documentElement;
        const content = document.querySelector(".hv-content");
        return { page: doc.scrollWidth - doc.clientWidth, content: content.scrollWidth - content.clientWidth };
      });
      assert.deepEqual(sideways, { page: 0, content: 0 }, "scrolls sideways");
    });
    await check(async () => assert.deepEqual(await cutTexts(box, ONE_LINE), [], "cut or wrapped"));
    await check(() => allInView(page, box));
    await check(() => controlsUncovered(page, box));
    await check(() => moneyUncovered(page, box));
    return faults;
  };
  const shot = (name) => page.screenshot({ path: join(SHOTS, `${name}.png`) });

  before(async () => {
    mkdirSync(SHOTS, { recursive: true });
    // The walk opens the pairing dialog, which needs the mobile server: one of its own, as other files run beside.
    ({ page, problems, ok } = served = await openServedPage({ config: OWN_MOBILE_PORT_CONFIG }));
    await seedEveryDocument(ok);
    await page.reload();
    await page.getByTestId("dashboard-view").waitFor();
  });

  after(async () => {
    assert.deepEqual(problems, [], "no console errors");
    await served?.close();
  });

  for (const size of TWO_SIZES) {
    describe(`at ${size.width}×${size.height}`, () => {
      before(() => showAt(page, size));

      for (const screen of SCREENS) {
        it(`${screen.view}: the screen, ${screen.detail ? "a detail, " : ""}and its dialogs`, async () => {
          await go(screen.view);
          const name = `${screen.view}-${size.name}`;
          await shot(name);
          const faults = await faultsOf(name, main());
          // The screen before it was left scrolled (its dialogs, its detail): this one opens at its top.
          if ((await main().evaluate((m) => m.scrollTop)) > 0) faults.push(`${name}: opens scrolled down`);

          for (const d of screen.dialogs ?? []) {
            const label = d.opener ?? d.row;
            const where = `${name} ${label}`;
            await openerOf(page, d).click();
            const file = `${screen.view}-${label.replace(/[^A-Za-z]+/g, "-").replace(/^-|-$/g, "").toLowerCase()}-${size.name}`;
            if (d.inPlace) {
              await settle();
              await shot(file);
              faults.push(...(await faultsOf(where, main())));
              await main().getByRole("button", { name: d.back, exact: true }).first().click();
              await settle();
              continue;
            }
            const dialog = topDialog();
            await dialog.waitFor();
            // A dialog on one record names it after its own title ("Edit Part — P-1001").
            const title = (await dialog.getAttribute("aria-label")) ?? (await dialog.evaluate((el) => document.getElementById(el.getAttribute("aria-labelledby"))?.textContent));
            if (d.name) assert.ok(title === d.name || title.startsWith(`${d.name} — `), `${where}: opens "${d.name}", not "${title}"`);
            await settled(page);
            await shot(file);
            const box = await dialog.boundingBox();
            const view = page.viewportSize();
            if (!(box.y >= 0 && box.y + box.height <= view.height + 1 && box.x >= 0 && box.x + box.width <= view.width + 1)) faults.push(`${where}: the dialog does not fit the window`);
            faults.push(...(await faultsOf(where, dialog)));
            await page.keyboard.press("Escape");
            await dialog.waitFor({ state: "detached" });
          }

          if (screen.detail) {
            await go(screen.view);
            const row = main().locator(screen.detail).first();
            if ((await row.getAttribute("data-selected")) !== "true") await row.locator("td").first().click();
            await settle();
            await shot(`${name}-detail`);
            // A return opens in a dialog of its own, the other records beside their list.
            const inDialog = (await topDialog().count()) > 0;
            faults.push(...(await faultsOf(`${name} with a detail`, inDialog ? topDialog() : main())));
            if (screen.inSight) {
              const table = await main().locator(".rec-split__list .rec-table-wrap").evaluate((wrap) => ({
                aside: wrap.scrollWidth - wrap.clientWidth,
                shown: [...wrap.querySelectorAll("thead th")].filter((th) => th.getClientRects().length > 0).map((th) => th.textContent),
              }));
              if (table.aside > 1) faults.push(`${name} with a detail: the list scrolls sideways by ${table.aside}px`);
              const missing = screen.inSight.filter((h) => !table.shown.includes(h));
              if (missing.length > 0) faults.push(`${name} with a detail: the list leaves out ${missing.join(", ")}`);
            }
            if (inDialog) await page.keyboard.press("Escape");
          }
          assert.deepEqual(faults, []);
        });
      }
    });
  }
});
