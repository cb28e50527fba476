// What a form opened in place inside a card (a form row, an edited tile) shares with the dialogs: on
// opening it moves focus to its first field, Escape inside it cancels, and closing returns focus to the
// control that opened it. The opener may be replaced while the form shows (an "Edit" button the form
// stands in for); `opener` then names the control to return to, read when the form closes.
import { useEffect, useRef, type RefObject } from "react";
import { FIELDS } from "./Backdrop";

export function useInlineForm<T extends HTMLElement>(onCancel: () => void, opener?: RefObject<HTMLElement>): RefObject<T> {
  const root = useRef<T>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;

  useEffect(() => {
    const form = root.current;
    if (!form) return;
    const openedFrom = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    form.querySelector<HTMLElement>(FIELDS)?.focus();

    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      e.stopPropagation();
      cancel.current();
    };
    form.addEventListener("keydown", onKey);
    return () => {
      form.removeEventListener("keydown", onKey);
      // Only when focus was inside the form (or was dropped with it): a click elsewhere keeps its focus.
      const active = document.activeElement;
      if (active && active !== document.body && !form.contains(active)) return;
      const back = opener?.current ?? openedFrom;
      if (back?.isConnected) back.focus();
    };
  }, [opener]);

  return root;
}
