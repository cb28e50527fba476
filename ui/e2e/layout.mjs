// What the screens' browser tests check of a layout: the sizes every screen is seen at, the sidebar folded
// or open, and buttons that stay inside the window and their own card.
import assert from "node:assert/strict";

// Each size is seen in one of the three themes (the label of its button in the theme switch), so a check
// made at every size is made in every theme too.
export const SIZES = [
  { name: "1440", width: 1440, height: 900, collapsed: false, theme: "WRK" },
  { name: "1024", width: 1024, height: 700, collapsed: false, theme: "MNL" },
  { name: "1024-collapsed", width: 1024, height: 700, collapsed: true, theme: "INK" },
];

/** Folds or opens the sidebar. */
export async function setCollapsed(page, collapsed) {
  const sidebar = page.locator(".hv-sidebar");
  const now = (await sidebar.getAttribute("data-collapsed")) === "true";
  if (now === collapsed) return;
  await page.locator(".hv-nav__collapse").click();
  // The sidebar eases to its new width: measure nothing beside it until it stands still.
  // Only its transitions are waited for (a status light may pulse for ever); one cut short by another ends its
  // promise with an abort, and the next one is waited for in turn.
  await sidebar.evaluate(async (el) => {
    const frames = () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const easing = () => el.getAnimations({ subtree: true }).filter((a) => a instanceof CSSTransition);
    await frames();
    for (let running = easing(), round = 0; running.length && round < 10; running = easing(), round++) {
      await Promise.all(running.map((a) => a.finished.catch(() => undefined)));
      await frames();
    }
  });
}

/** Shows the page at one of the SIZES: the window's size, the sidebar and the theme. */
export async function showAt(page, size) {
  await page.setViewportSize({ width: size.width, height: size.height });
  await setCollapsed(page, size.collapsed);
  await page.locator(".hv-themeswitch button", { hasText: size.theme }).click();
}

/** Whether the button lies sideways outside the shown part of a card that scrolls sideways (a row's
 *  actions at the end of a wide table): it is reached by scrolling, it does not stick out. */
const scrolledAside = (button) =>
  button.evaluate((el) => {
    const r = el.getBoundingClientRect();
    for (let box = el.parentElement; box; box = box.parentElement) {
      if (!["auto", "scroll"].includes(getComputedStyle(box).overflowX) || box.scrollWidth <= box.clientWidth) continue;
      const c = box.getBoundingClientRect();
      return r.left < c.left - 1 || r.right > c.right + 1;
    }
    return false;
  });

/** Waits until nothing on the page is moving: no colour or size transition and no animation that ends (a
 *  dialog fading in, a panel sliding open) is still running; repeating animations (a pulse, a spinner) never
 *  end and are left to run. Then two frames, so the last state is painted. */
export async function settled(page) {
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== "running" || a.effect?.getComputedTiming().iterations === Infinity),
  );
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

/** Every button of the element lies inside the window and inside the element's own box, but for those
 *  scrolled aside inside a card that scrolls sideways. */
export async function allInView(page, locator) {
  const view = page.viewportSize();
  const box = await locator.boundingBox();
  for (const b of await locator.getByRole("button").all()) {
    if (await scrolledAside(b)) continue;
    const r = await b.boundingBox();
    assert.ok(r && r.x >= box.x - 1 && r.x + r.width <= box.x + box.width + 1 && r.x + r.width <= view.width, `${await b.textContent()} sticks out`);
  }
}

/** The texts of the element's `cells` (a selector) not shown whole: on more than one line, or running past
 *  their own cell's edges. A cell scrolled aside with its table still counts as whole; an empty one has
 *  nothing to cut. */
export async function cutTexts(locator, cells) {
  return locator.locator(cells).evaluateAll((all) =>
    all.flatMap((cell) => {
      if (cell.textContent.trim() === "" || cell.getClientRects().length === 0) return [];
      const range = document.createRange();
      range.selectNodeContents(cell);
      const text = range.getBoundingClientRect();
      const box = cell.getBoundingClientRect();
      const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
      return lines <= 1 && text.left >= box.left - 1 && text.right <= box.right + 1 ? [] : [cell.textContent];
    }),
  );
}

/** The elements of `selector` inside the element that something else covers: the element at each one's
 *  centre is not it nor something inside it (a sticky column, a pane or a dialog on top). Elements hidden,
 *  outside the window, or scrolled out of their own scrolling card's view are left out. */
function coveredIn(locator, selector) {
  return locator.evaluate(
    (root, sel) =>
      [...root.querySelectorAll(sel)]
        .filter((el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility === "visible" && Number(getComputedStyle(el).opacity) > 0)
        .flatMap((el) => {
          const r = el.getBoundingClientRect();
          const x = r.left + r.width / 2;
          const y = r.top + r.height / 2;
          if (x < 0 || y < 0 || x > window.innerWidth || y > window.innerHeight) return [];
          // One scrolled out of its own scrolling card is reached by scrolling, not covered.
          for (let box = el.parentElement; box; box = box.parentElement) {
            const style = getComputedStyle(box);
            if (style.overflowX === "visible" && style.overflowY === "visible") continue;
            const c = box.getBoundingClientRect();
            if (x < c.left || x > c.right || y < c.top || y > c.bottom) return [];
          }
          const top = document.elementFromPoint(x, y);
          // The main area runs on under the chain bar with room below its end: what lies under the bar
          // there is reached by scrolling, as what lies below the window is.
          if (top?.closest("[data-cl-bar]") && el.closest(".hv-content")) return [];
          const name = el.textContent.trim() || el.getAttribute("aria-label") || el.getAttribute("placeholder") || el.outerHTML.slice(0, 60);
          return top && (top === el || el.contains(top)) ? [] : [`${name} under ${top?.outerHTML.slice(0, 80)}`];
        }),
    selector,
  );
}

/** No money or quantity cell of the element is covered: the element at each `td.rec-num` cell's centre is the
 *  cell itself or something inside it (a sticky action column, a pane or a dialog on top would be caught).
 *  `cells` adds the selectors of a screen's money cells that are not `td.rec-num`. Cells scrolled out of
 *  their card's view are left out. */
export async function moneyUncovered(page, locator, cells = []) {
  assert.deepEqual(await coveredIn(locator, ["td.rec-num", ...cells].join(", ")), [], "money cells covered");
}

/** No control of the element (button, field, tab) lies under another element, as moneyUncovered sees cells. */
export async function controlsUncovered(page, locator) {
  assert.deepEqual(await coveredIn(locator, 'button, input:not([type="hidden"]), select, textarea, [role="tab"]'), [], "controls covered");
}

/** The contrast of every visible text inside the element against what is drawn behind it, as WCAG 2 measures
 *  it: each element holding text of its own, its colour (with its own and its ancestors' opacity) laid over
 *  the backgrounds of it and its ancestors down to the first opaque one (the page's canvas white when none
 *  is). Colours are read by painting them, so every form a computed style takes (rgb, color-mix, color())
 *  comes out the same. A field's value, or its placeholder while it is empty, counts as its text. Answers
 *  [{ text, ratio, color, background, disabled }]: `disabled` when the text belongs to a disabled control (or
 *  lies inside one), which WCAG leaves out of its contrast rule. */
export async function textContrasts(page, locator) {
  return locator.evaluate((root) => {
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 1;
    const ctx = canvas.getContext("2d", { willReadFrequently: true });
    const rgba = (css) => {
      ctx.clearRect(0, 0, 1, 1);
      ctx.fillStyle = "#000";
      ctx.fillStyle = css;
      ctx.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = ctx.getImageData(0, 0, 1, 1).data;
      return { r, g, b, a: a / 255 };
    };
    const over = (top, below) => ({
      r: top.r * top.a + below.r * (1 - top.a),
      g: top.g * top.a + below.g * (1 - top.a),
      b: top.b * top.a + below.b * (1 - top.a),
      a: 1,
    });
    const luminance = ({ r, g, b }) => {
      const lin = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
      return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
    };
    const hex = ({ r, g, b }) => "#" + [r, g, b].map((v) => Math.round(v).toString(16).padStart(2, "0")).join("");
    const out = [];
    // A field's own text: its value (a select's chosen option), or its placeholder while it is empty.
    const TEXT_INPUTS = ["", "text", "search", "email", "number", "tel", "url", "password", "date"];
    const fieldText = (el) => {
      if (el instanceof HTMLSelectElement) return { text: el.selectedOptions[0]?.textContent.trim() ?? "", placeholder: false };
      if (el instanceof HTMLInputElement && !TEXT_INPUTS.includes(el.getAttribute("type") ?? "")) return null;
      if (!(el instanceof HTMLTextAreaElement || el instanceof HTMLInputElement)) return null;
      return el.value.trim() !== "" ? { text: el.value.trim(), placeholder: false } : { text: el.placeholder.trim(), placeholder: true };
    };
    for (const el of [root, ...root.querySelectorAll("*")]) {
      const field = fieldText(el);
      const own = field
        ? [field.text].filter((t) => t !== "").map((t) => ({ textContent: t }))
        : [...el.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== "");
      if (own.length === 0 || el.getClientRects().length === 0) continue;
      const style = getComputedStyle(el);
      if (style.visibility !== "visible") continue;
      const disabled = el.matches(":disabled, :disabled *, [aria-disabled='true'], [aria-disabled='true'] *");
      const layers = [];
      let opacity = 1;
      for (let box = el; box; box = box.parentElement) {
        const s = getComputedStyle(box);
        opacity *= Number(s.opacity);
        const bg = rgba(s.backgroundColor);
        if (bg.a > 0) layers.push(bg);
        if (bg.a >= 1) break;
      }
      let background = { r: 255, g: 255, b: 255, a: 1 };
      for (const layer of layers.reverse()) background = over(layer, background);
      const fg = rgba(field?.placeholder ? getComputedStyle(el, "::placeholder").color : style.color);
      const color = over({ ...fg, a: fg.a * opacity }, background);
      const [light, dark] = [luminance(color), luminance(background)].sort((x, y) => y - x);
      out.push({
        text: own.map((n) => n.textContent.trim()).join(" "),
        ratio: Math.round(((light + 0.05) / (dark + 0.05)) * 100) / 100,
        color: hex(color),
        background: hex(background),
        disabled,
      });
    }
    return out;
  });
}

/** Nothing lies over the element: what the page shows at its centre and near each of its corners is the
 *  element or something inside it. */
export async function uncovered(page, locator) {
  const covering = await locator.evaluate((el) => {
    const r = el.getBoundingClientRect();
    const points = [
      [r.left + r.width / 2, r.top + r.height / 2],
      [r.left + 3, r.top + 3],
      [r.right - 3, r.top + 3],
      [r.left + 3, r.bottom - 3],
      [r.right - 3, r.bottom - 3],
    ];
    return points.flatMap(([x, y]) => {
      const top = document.elementFromPoint(x, y);
      return top && (top === el || el.contains(top)) ? [] : [`(${Math.round(x)}, ${Math.round(y)}) under ${top?.outerHTML.slice(0, 80)}`];
    });
  });
  assert.deepEqual(covering, [], "covered");
}

/** The elements of `selector` inside the element that are not wholly in sight: each is first brought into
 *  view up or down (never sideways, so a column behind a sideways scroll stays where the user finds it; with
 *  `scroll` false not at all, for what must stay in sight wherever its box is scrolled to), then
 *  its box must lie inside the window and inside the shown part of every box around it that clips (a card that
 *  scrolls, a dialog's fields), and the element at its centre must be it or something inside it. Answers one
 *  text per element out of sight. */
export function outOfSight(locator, selector, { scroll = true } = {}) {
  return locator.evaluate(
    (root, [sel, scroll]) =>
      [...root.querySelectorAll(sel)]
        .filter((el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility === "visible")
        .flatMap((el) => {
          const clippers = [];
          for (let box = el.parentElement; box; box = box.parentElement) {
            const style = getComputedStyle(box);
            if (style.overflowX !== "visible" || style.overflowY !== "visible") clippers.push(box);
            // A box fixed to the window (a dialog's backdrop) is clipped by none around it.
            if (style.position === "fixed") break;
          }
          if (scroll) {
            const sideways = clippers.map((box) => box.scrollLeft);
            el.scrollIntoView({ block: "nearest", inline: "nearest" });
            clippers.forEach((box, i) => (box.scrollLeft = sideways[i]));
          }
          const r = el.getBoundingClientRect();
          const name = (el.textContent.trim() || el.getAttribute("aria-label") || el.outerHTML.slice(0, 60)).slice(0, 40);
          const shown = [{ left: 0, top: 0, right: window.innerWidth, bottom: window.innerHeight, what: "the window" }];
          for (const box of clippers) {
            const c = box.getBoundingClientRect();
            const left = c.left + box.clientLeft;
            const top = c.top + box.clientTop;
            shown.push({ left, top, right: left + box.clientWidth, bottom: top + box.clientHeight, what: box.className || box.tagName });
          }
          const outside = shown.find((s) => r.left < s.left - 1 || r.right > s.right + 1 || r.top < s.top - 1 || r.bottom > s.bottom + 1);
          if (outside) return [`${name} reaches past ${outside.what}`];
          const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
          return top && (top === el || el.contains(top)) ? [] : [`${name} under ${top?.outerHTML.slice(0, 80)}`];
        }),
    [selector, scroll],
  );
}
