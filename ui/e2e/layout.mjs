// What the screens' browser tests check of a layout: the sizes every screen is seen at, the sidebar folded
// or open, and buttons that stay inside the window and their own card.
import assert from "node:assert/strict";

export const SIZES = [
  { name: "1440", width: 1440, height: 900, collapsed: false },
  { name: "1024", width: 1024, height: 700, collapsed: false },
  { name: "1024-collapsed", width: 1024, height: 700, collapsed: true },
];

/** Folds or opens the sidebar. */
export async function setCollapsed(page, collapsed) {
  const now = (await page.locator(".hv-sidebar").getAttribute("data-collapsed")) === "true";
  if (now !== collapsed) await page.locator(".hv-nav__collapse").click();
}

/** Every button of the element lies inside the window and inside the element's own box. */
export async function allInView(page, locator) {
  const view = page.viewportSize();
  const box = await locator.boundingBox();
  for (const b of await locator.getByRole("button").all()) {
    const r = await b.boundingBox();
    assert.ok(r && r.x >= box.x - 1 && r.x + r.width <= box.x + box.width + 1 && r.x + r.width <= view.width, `${await b.textContent()} sticks out`);
  }
}

/** No money or quantity cell of the element is covered: the element at each `td.rec-num` cell's centre is the
 *  cell itself or something inside it (a sticky action column, a pane or a dialog on top would be caught).
 *  Cells scrolled out of their card's view are left out. */
export async function moneyUncovered(page, locator) {
  const covered = await locator.evaluate((root) =>
    [...root.querySelectorAll("td.rec-num")]
      .filter((cell) => cell.getClientRects().length > 0)
      .flatMap((cell) => {
        const r = cell.getBoundingClientRect();
        const x = r.left + r.width / 2;
        const y = r.top + r.height / 2;
        if (x < 0 || y < 0 || x > window.innerWidth || y > window.innerHeight) return [];
        // A cell scrolled out of its own scrolling card is reached by scrolling, not covered.
        for (let box = cell.parentElement; box; box = box.parentElement) {
          const style = getComputedStyle(box);
          if (style.overflowX === "visible" && style.overflowY === "visible") continue;
          const c = box.getBoundingClientRect();
          if (x < c.left || x > c.right || y < c.top || y > c.bottom) return [];
        }
        const top = document.elementFromPoint(x, y);
        return top && (top === cell || cell.contains(top)) ? [] : [`${cell.textContent} under ${top?.outerHTML.slice(0, 80)}`];
      }),
  );
  assert.deepEqual(covered, [], "money cells covered");
}
