// The page's one right-click menu, placed inside the window. Escape or a press outside closes it;
// an entry runs on the press of the mouse button, after the menu has closed.
import { useEffect, useRef, type MouseEvent as ReactMouseEvent } from "react";
import { useContextMenuStore, type MenuItem } from "../stores/contextMenuStore";
import { toast } from "../stores/toastStore";

export const MENU_WIDTH = 190;
const ENTRY_HEIGHT = 34;
const RULE_HEIGHT = 9;
const PADDING = 8;

/** The menu's top-left corner: at the pointer, or flipped left or up where it would leave the window. */
export function placeMenu(x: number, y: number, items: readonly MenuItem[], width: number, height: number) {
  const estimated = items.length * ENTRY_HEIGHT + items.filter((i) => i.divider).length * RULE_HEIGHT + PADDING;
  return {
    left: x + MENU_WIDTH > width ? x - MENU_WIDTH : x,
    top: y + estimated > height ? y - estimated : y,
  };
}

/** Writes text to the clipboard; a refusal is not reported. */
export async function copyText(text: string): Promise<void> {
  try {
    if (navigator.clipboard?.writeText) {
      await navigator.clipboard.writeText(text);
      return;
    }
  } catch {
    // fall back to the selection copy below
  }
  try {
    const area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.appendChild(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  } catch {
    // nothing more to try
  }
}

/** The "Copy " entry of a row's menu: copies the number and says so. */
export function copyEntry(number: string): MenuItem {
  return {
    label: `Copy ${number}`,
    action: () => {
      void copyText(number);
      toast.info(`Copied ${number}`);
    },
  };
}

/** For a row's onContextMenu: suppresses the browser's menu and shows these entries at the pointer. */
export function openRowMenu(event: ReactMouseEvent, items: MenuItem[]): void {
  event.preventDefault();
  useContextMenuStore.getState().show(event.clientX, event.clientY, items);
}

export function ContextMenu() {
  const { visible, x, y, items, hide } = useContextMenuStore();
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!visible) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") hide();
    };
    const onPress = (e: MouseEvent) => {
      if (!box.current?.contains(e.target as Node)) hide();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("mousedown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("mousedown", onPress, true);
    };
  }, [visible, hide]);

  if (!visible) return null;
  const { left, top } = placeMenu(x, y, items, window.innerWidth, window.innerHeight);
  return (
    <div ref={box} className="hv-menu" role="menu" style={{ left, top }} onContextMenu={(e) => e.preventDefault()}>
      {items.map((item, i) => (
        <div key={i} role="none">
          {item.divider && <div className="hv-menu__rule" role="separator" />}
          <button
            type="button"
            role="menuitem"
            className={item.destructive ? "nav-btn hv-menu__item hv-menu__item--destructive" : "nav-btn hv-menu__item"}
            onMouseDown={(e) => {
              if (e.button !== 0) return;
              e.preventDefault();
              hide();
              item.action();
            }}
            onClick={(e) => {
              // the keyboard's activation: a pointer already ran the entry on its press
              if (e.detail !== 0) return;
              hide();
              item.action();
            }}
          >
            {item.label}
          </button>
        </div>
      ))}
    </div>
  );
}
