// The command palette: a search box over the page's views and the current view's "new record", opened
// with the palette key (G unless rebound). Typing filters, ↑ and ↓ move, Enter runs the chosen entry,
// Escape closes. It is a dialog like any other: focus goes to its box and comes back when it closes.
import { useMemo, useState, type KeyboardEvent } from "react";
import { useErpStore } from "../stores/erpStore";
import { Backdrop } from "./dialogs";
import { NAV_ITEMS, viewTitle } from "./views";

export interface PaletteEntry {
  id: string;
  label: string;
  run(): void;
}

/** The "+ New ..." button of the screen on show, when it has one. */
export function newRecordButton(): HTMLButtonElement | null {
  return document.querySelector<HTMLButtonElement>(".hv-content [data-new-record]:not(:disabled)");
}

function entries(): PaletteEntry[] {
  const list: PaletteEntry[] = [];
  const button = newRecordButton();
  if (button) {
    const label = (button.textContent ?? "").replace(/^\+\s*/, "").trim();
    list.push({ id: "new_record", label: label || "New record", run: () => button.click() });
  }
  for (const item of NAV_ITEMS) list.push({ id: `view:${item.id}`, label: `Go to ${item.label}`, run: () => useErpStore.getState().setView(item.id) });
  return list;
}

export function CommandPalette({ onClose }: { onClose(): void }) {
  const all = useMemo(entries, []);
  const [text, setText] = useState("");
  const [at, setAt] = useState(0);
  const words = text.toLowerCase().split(/\s+/).filter(Boolean);
  const shown = all.filter((e) => words.every((w) => e.label.toLowerCase().includes(w)));
  const chosen = Math.min(at, Math.max(0, shown.length - 1));

  const run = (entry: PaletteEntry | undefined) => {
    if (!entry) return;
    onClose();
    // The dialog closes first, so a dialog the entry opens is not taken for the palette's.
    setTimeout(() => entry.run(), 0);
  };
  const onKey = (e: KeyboardEvent) => {
    if (e.key === "ArrowDown") {
      e.preventDefault();
      setAt(Math.min(chosen + 1, shown.length - 1));
    } else if (e.key === "ArrowUp") {
      e.preventDefault();
      setAt(Math.max(chosen - 1, 0));
    } else if (e.key === "Enter") {
      e.preventDefault();
      run(shown[chosen]);
    }
  };

  return (
    <Backdrop onDismiss={onClose}>
      <div className="card hv-dialog hv-palette" role="dialog" aria-modal="true" aria-label="Command palette" data-testid="command-palette">
        <input
          className="hv-palette__input"
          aria-label="Command"
          placeholder={`Type a command or a view (now: ${viewTitle(useErpStore.getState().currentView)})`}
          value={text}
          onChange={(e) => {
            setText(e.target.value);
            setAt(0);
          }}
          onKeyDown={onKey}
          role="combobox"
          aria-expanded="true"
          aria-controls="hv-palette-list"
          aria-activedescendant={shown[chosen] ? `hv-palette-${shown[chosen].id}` : undefined}
        />
        <ul className="hv-palette__list" id="hv-palette-list" role="listbox" aria-label="Commands">
          {shown.length === 0 && <li className="hv-palette__empty">No matching command</li>}
          {shown.map((entry, i) => (
            <li
              key={entry.id}
              id={`hv-palette-${entry.id}`}
              role="option"
              aria-selected={i === chosen}
              className="hv-palette__entry"
              onMouseEnter={() => setAt(i)}
              onClick={() => run(entry)}
            >
              {entry.label}
            </li>
          ))}
        </ul>
      </div>
    </Backdrop>
  );
}
