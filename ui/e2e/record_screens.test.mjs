// The record screens as a user meets them, at 1440×900 and 1024×700 with the sidebar open and collapsed:
// with a detail open every row action of the customers, vendors and parts lists is reached inside its card
// (scrolling the table sideways where it is wider than the card) and takes an ordinary click; dialogs take focus, keep Tab, close on Escape and give focus back; a
// refused create shows its message in the dialog; small text and primary buttons are readable in every
// theme. Screenshots of each list with its detail open at both sizes.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { SCREENSHOTS, openServedPage } from "./harness.mjs";
import { SIZES, setCollapsed, settled, textContrasts } from "./layout.mjs";

const SCREENS = [
  { view: "customers", name: "Northwind Industrial Supply Co.", actions: ["Edit", "Delete"] },
  { view: "vendors", name: "Consolidated Fasteners Ltd", actions: ["Edit", "Delete"] },
  { view: "parts", name: "Hex bolt M6 × 40 zinc-plated", actions: ["Adjust", "History", "Edit", "Delete"] },
];

describe("the record screens at two sizes", () => {
  let served;
  let page;
  let problems;
  let ok;

  const open = async (view) => {
    await page.locator(`.hv-nav__entry[data-view="${view}"]`).first().click();
    await page.locator(".rec-split__list tbody tr[data-demo-id]").first().waitFor();
  };
  const row = (text) => page.locator(".rec-split__list tbody tr[data-demo-id]", { hasText: text });
  /** Opens the row's detail unless it is the one shown (a second click on a part closes it). */
  const showDetail = async (name) => {
    if ((await row(name).getAttribute("data-selected")) !== "true") await row(name).locator("td").first().click();
    await page.locator(".rec-split__detail .card").first().waitFor();
  };
  /** The element that has focus, as its accessible label or text. */
  const focused = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.textContent ?? "");

  before(async () => {
    ({ page, problems, ok } = served = await openServedPage());
    for (let i = 1; i <= 6; i += 1) {
      await ok("create_customer", { input: { name: i === 1 ? SCREENS[0].name : `Customer ${i}`, email: `purchasing.department${i}@northwind-industrial.test`, phone: "+1 (555) 010-2030", terms: "Net 30" } });
      await ok("create_vendor", { input: { name: i === 1 ? SCREENS[1].name : `Vendor ${i}`, email: `orders${i}@fasteners.test`, phone: "+44 20 7946 0958", terms: "Net 45" } });
      await ok("create_part", { input: { description: i === 1 ? SCREENS[2].name : `Part ${i}`, category: "Hardware", uom: "EA", avg_cost: 1234.5, list_price: 2345.75, qoh: 1200, reorder_point: 50, barcode: `0123456789${i}` } });
    }
  });

  after(() => served?.close());

  for (const size of SIZES) {
    it(`reaches every row action inside its card and clicks it beside a detail at ${size.name}`, async () => {
      await page.setViewportSize({ width: size.width, height: size.height });
      await setCollapsed(page, size.collapsed);
      for (const screen of SCREENS) {
        await open(screen.view);
        await showDetail(screen.name);
        // The list eases to its width beside the detail: measure once the two boxes stop moving.
        await settled(page);
        const card = await page.locator(".rec-split__list").boundingBox();
        const detail = await page.locator(".rec-split__detail").boundingBox();
        assert.ok(card.x + card.width <= detail.x, `${screen.view}: the list ends before the detail begins`);
        for (const label of screen.actions) {
          const button = row(screen.name).getByRole("button", { name: label, exact: true });
          // The actions are the table's last column: a table wider than its card is scrolled to them.
          await button.scrollIntoViewIfNeeded();
          const box = await button.boundingBox();
          assert.ok(box.x >= card.x && box.x + box.width <= card.x + card.width, `${screen.view} ${label}: inside the list card at ${size.name}`);
          await button.click();
          if (label === "History") {
            await page.getByTestId("adjustment-history").getByRole("button", { name: "Close" }).click();
            continue;
          }
          const dialog = page.locator('[role="dialog"], [role="alertdialog"]');
          await dialog.waitFor();
          await page.keyboard.press("Escape");
          await dialog.waitFor({ state: "detached" });
          assert.equal(await focused(), label, `${screen.view} ${label}: focus returns to the row action`);
        }
        // A cell's text on more than one line has boxes at more than one height.
        const digits = await row(screen.name).locator("td.mono, td.rec-num, td.rec-code, td .mono").evaluateAll((cells) =>
          cells
            .filter((c) => {
              const range = document.createRange();
              range.selectNodeContents(c);
              return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size > 1;
            })
            .map((c) => c.textContent),
        );
        assert.deepEqual(digits, [], `${screen.view}: codes, figures and phones keep to one line`);
        await page.screenshot({ path: join(SCREENSHOTS, `${screen.view}-detail-${size.name}.png`) });
      }
    });
  }

  it("opens a form on its first field, keeps Tab inside, refuses an empty name at the field and shows the back end's refusal", async () => {
    await page.setViewportSize({ width: 1440, height: 900 });
    await setCollapsed(page, false);
    await open("customers");
    const opener = page.getByRole("button", { name: "+ New Customer" });
    await opener.click();
    const dialog = page.getByRole("dialog", { name: "New Customer" });
    assert.equal(await page.evaluate(() => document.activeElement.id === document.querySelector('[role="dialog"] input').id), true, "the first field has focus");
    for (let i = 0; i < 10; i += 1) await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.querySelector('[role="dialog"]').contains(document.activeElement)), true, "Tab stays inside");
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.getByText("Name is required", { exact: true }).waitFor();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert.equal(await focused(), "+ New Customer");

    await ok("set_period_lock", { year: Number(new Date().toISOString().slice(0, 4)), month: Number(new Date().toISOString().slice(5, 7)), lock: true });
    await open("parts");
    await page.getByRole("button", { name: "+ New Part" }).click();
    const part = page.getByRole("dialog", { name: "New Part" });
    await part.getByLabel("Description").fill("Opening stock in a locked month");
    await part.getByLabel("Avg Cost").fill("2");
    await part.getByLabel("Qty on Hand").fill("5");
    await part.getByLabel("Qty on Hand").press("Enter");
    const refusal = part.getByTestId("dialog-error");
    await refusal.waitFor();
    assert.match(await refusal.textContent(), /^Accounting period \d{4}-\d{2} is locked$/);
    await page.screenshot({ path: join(SCREENSHOTS, "parts-refused-create.png") });
    await part.getByRole("button", { name: "Cancel" }).click();
    await part.waitFor({ state: "detached" });
  });

  it("names the record in a delete confirmation, which starts on Cancel and closes on Escape", async () => {
    await open("vendors");
    const del = row(SCREENS[1].name).getByRole("button", { name: "Delete" });
    await del.click();
    const confirm = page.getByRole("alertdialog", { name: "Delete Vendor" });
    assert.match(await confirm.getByTestId("dialog-subject").textContent(), new RegExp(`^V-\\d+ — ${SCREENS[1].name}$`));
    assert.equal(await focused(), "Cancel");
    await page.keyboard.press("Escape");
    await confirm.waitFor({ state: "detached" });
    assert.equal(await focused(), "Delete");
    assert.equal(await row(SCREENS[1].name).count(), 1, "Escape deleted nothing");
  });

  it("draws small text and primary buttons at a contrast of 4.5:1 or more in every theme", async () => {
    await open("parts");
    await showDetail(SCREENS[2].name);
    const SELECTORS = {
      "table header": ".rec-table th",
      "count": '[data-testid="parts-paging"] span',
      "section mark": ".hv-header .hv-pn",
      "card header": ".rec-split__detail .card-header",
      "title-strip label": ".hv-strip > span",
      "primary button": ".btn-primary",
    };
    for (const theme of ["MNL", "WRK", "INK"]) {
      await page.locator(".hv-themeswitch button", { hasText: theme }).click();
      // Colours ease over a tenth of a second: read them once they settled.
      await settled(page);
      // Each as textContrasts measures it: the faintest text inside the first element of its selector.
      const ratios = {};
      for (const [name, selector] of Object.entries(SELECTORS)) {
        const el = page.locator(selector).first();
        ratios[name] = (await el.count()) === 0 ? null : Math.min(...(await textContrasts(page, el)).map((m) => m.ratio));
      }
      for (const [name, ratio] of Object.entries(ratios)) {
        assert.notEqual(ratio, null, `${theme}: ${name} is on the page`);
        assert.ok(ratio >= 4.5, `${theme}: ${name} at ${ratio}:1`);
      }
      await page.screenshot({ path: join(SCREENSHOTS, `parts-detail-theme-${theme}.png`) });
    }
    await page.locator(".hv-themeswitch button", { hasText: "WRK" }).click();
    assert.deepEqual(problems, []);
  });
});
