// "Keyboard Shortcuts": one row per global action with its key. Clicking a key arms capture for that
// row; the next key press (taken before anything else sees it) becomes the binding, Escape keeps the
// old one.
import { useEffect, useState } from "react";
import { DEFAULT_HOTKEYS, HOTKEY_LABELS, useHotkeyStore, type HotkeyAction } from "../../stores/hotkeyStore";

const ACTIONS: readonly HotkeyAction[] = ["command_palette", "new_record", "open_help"];

export function ShortcutsCard() {
  const bindings = useHotkeyStore((s) => s.bindings);
  const setBinding = useHotkeyStore((s) => s.setBinding);
  const resetBindings = useHotkeyStore((s) => s.resetBindings);
  const [armed, setArmed] = useState<HotkeyAction | null>(null);

  useEffect(() => {
    if (!armed) return;
    const onKey = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopPropagation();
      e.stopImmediatePropagation();
      if (e.key !== "Escape") setBinding(armed, e.key.toLowerCase());
      setArmed(null);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [armed, setBinding]);

  return (
    <section className="card hv-settings__card" data-testid="settings-card-shortcuts">
      <div className="hv-settings__card-head">
        <h3 className="hv-settings__title">Keyboard Shortcuts</h3>
        <button type="button" className="btn" onClick={resetBindings}>
          Reset to defaults
        </button>
      </div>
      {ACTIONS.map((action) => (
        <div key={action} className="hv-settings__row" data-testid={`hotkey-row-${action}`}>
          <span>{HOTKEY_LABELS[action]}</span>
          <button
            type="button"
            className={armed === action ? "btn mono hv-hotkey hv-hotkey--armed" : "btn mono hv-hotkey"}
            data-testid={`hotkey-${action}`}
            onClick={() => setArmed(action)}
          >
            {armed === action ? "press a key…" : bindings[action]}
          </button>
        </div>
      ))}
      <p className="hv-settings__hint">
        Click a binding then press any key. Defaults: command_palette = <code>{DEFAULT_HOTKEYS.command_palette}</code>, new_record ={" "}
        <code>{DEFAULT_HOTKEYS.new_record}</code>, open_help = <code>F1</code>
      </p>
    </section>
  );
}
