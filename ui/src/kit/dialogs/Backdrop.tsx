// The dimmed full-window layer under every dialog, and what makes a dialog behave as one: on opening it
// moves focus to the dialog's first field (or to the element marked data-autofocus), Tab and Shift+Tab
// cycle inside it, Escape dismisses it, and closing returns focus to the control that opened it. A click
// on the dimmed area (not on the dialog) dismisses it too. Dialogs may stack: only the topmost one takes
// Escape and Tab. FIELDS are the controls a user types into or chooses from.
import { useEffect, useRef, useState, type ReactNode } from "react";

export const FIELDS = 'input:not([type="hidden"]):not([disabled]), select:not([disabled]), textarea:not([disabled])';
const FOCUSABLE = `${FIELDS}, button:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])`;

// The open dialogs' layers, oldest first.
const openLayers: HTMLElement[] = [];

/** Whether any dialog is open: the shell's global keys stay quiet meanwhile. */
export function dialogOpen(): boolean {
  return openLayers.length > 0;
}

/** The topmost open dialog's layer: the only part of the page a user can click while it is open. */
export function topDialogLayer(): HTMLElement | null {
  return openLayers.length > 0 ? openLayers[openLayers.length - 1] : null;
}

function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => !el.closest("[hidden]"));
}

/** The element a dialog starts on: one marked data-autofocus, else its first field, else its first control. */
function initialFocus(root: HTMLElement): HTMLElement | null {
  return root.querySelector<HTMLElement>("[data-autofocus]") ?? root.querySelector<HTMLElement>(FIELDS) ?? focusables(root)[0] ?? null;
}

export interface BackdropProps {
  onDismiss: () => void;
  /** The layer's class, for a layer that must sit above the ordinary dialogs. */
  className?: string;
  testId?: string;
  children: ReactNode;
}

export function Backdrop({ onDismiss, className = "hv-backdrop", testId = "dialog-backdrop", children }: BackdropProps) {
  const layer = useRef<HTMLDivElement>(null);
  const dismiss = useRef(onDismiss);
  dismiss.current = onDismiss;
  // The opener is taken at the first render: by the time the effect runs, a field's autoFocus may have moved
  // focus into the dialog already, and that field is gone once it closes.
  const [opener] = useState(() => (document.activeElement instanceof HTMLElement ? document.activeElement : null));

  useEffect(() => {
    const root = layer.current;
    if (!root) return;
    openLayers.push(root);
    (initialFocus(root) ?? root).focus();

    const onKey = (e: KeyboardEvent) => {
      if (openLayers[openLayers.length - 1] !== root) return;
      if (e.key === "Escape") {
        e.preventDefault();
        e.stopPropagation();
        dismiss.current();
      } else if (e.key === "Tab") {
        const items = focusables(root);
        if (items.length === 0) {
          e.preventDefault();
          return;
        }
        const first = items[0];
        const last = items[items.length - 1];
        const active = document.activeElement;
        if (!root.contains(active)) {
          e.preventDefault();
          first.focus();
        } else if (e.shiftKey && active === first) {
          e.preventDefault();
          last.focus();
        } else if (!e.shiftKey && active === last) {
          e.preventDefault();
          first.focus();
        }
      }
    };
    document.addEventListener("keydown", onKey, true);
    return () => {
      document.removeEventListener("keydown", onKey, true);
      const at = openLayers.indexOf(root);
      if (at >= 0) openLayers.splice(at, 1);
      if (opener?.isConnected) opener.focus();
    };
  }, [opener]);

  return (
    <div ref={layer} tabIndex={-1} className={className} data-testid={testId} onClick={(e) => e.target === e.currentTarget && onDismiss()}>
      {children}
    </div>
  );
}
