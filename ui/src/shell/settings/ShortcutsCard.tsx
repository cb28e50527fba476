// "Keyboard Shortcuts": one row per global action with its key. Clicking a key arms capture for that
// row; the next key press (taken before anything else sees it) becomes the binding, Escape keeps the
// old one. A key that another action already uses, or a modifier alone, is refused with a message and
// the old binding stays.
import { useEffect, useState } from "react";
import { DEFAULT_HOTKEYS, HOTKEY_LABELS, useHotkeyStore, type HotkeyAction } from "../../stores/hotkeyStore";

const ACTIONS: readonly HotkeyAction[] = ["command_palette", "new_record", "open_help"];

const MODIFIERS = new Set(["shift", "control", "alt", "altgraph", "meta", "os", "capslock", "fn"]);

/** A key as the card shows it: "F1", "G", "Space". */
export function keyName(key: string): string {
  if (key === " ") return "Space";
  return key.length === 1 ? key.toUpperCase() : key.charAt(0).toUpperCase() + key.slice(1);
}

/** Why `key` cannot be bound to `action`, or null when it can. */
export function bindingRefusal(action: HotkeyAction, key: string, bindings: Readonly<Record<string, string>>): string | null {
  if (MODIFIERS.has(key)) return `${keyName(key)} alone cannot be a shortcut: press a letter or a function key.`;
  const other = ACTIONS.find((a) => a !== action && bindings[a]?.toLowerCase() === key);
  return other ? `${keyName(key)} is already the key of "${HOTKEY_LABELS[other]}".` : null;
}

export function ShortcutsCard() {
  const bindings = useHotkeyStore((s) => s.bindings);
  const setBinding = useHotkeyStore((s) => s.setBinding);
  const resetBindings = useHotkeyStore((s) => s.resetBindings);
  const [armed, setArmed] = useState<HotkeyAction | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);

  useEffect(() => {
    if (!armed) return;
    const onKey = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopPropagation();
      e.stopImmediatePropagation();
      const key = e.key.toLowerCase();
      if (e.key !== "Escape") {
        const why = bindingRefusal(armed, key, useHotkeyStore.getState().bindings);
        setRefusal(why);
        if (!why) setBinding(armed, key);
      }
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
            onClick={() => {
              setRefusal(null);
              setArmed(action);
            }}
          >
            {armed === action ? "press a key…" : bindings[action]}
          </button>
        </div>
      ))}
      {refusal && (
        <p className="hv-settings__message hv-settings__message--error" role="alert" data-testid="hotkey-refusal">
          {refusal}
        </p>
      )}
      <p className="hv-settings__hint">
        Click a binding then press any key. Defaults: command_palette = <code>{DEFAULT_HOTKEYS.command_palette}</code>, new_record ={" "}
        <code>{DEFAULT_HOTKEYS.new_record}</code>, open_help = <code>F1</code>
      </p>
    </section>
  );
}
