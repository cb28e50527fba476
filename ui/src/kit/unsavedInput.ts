// Whether the user is in the middle of something on screen that an automatic run must not take away: a
// dialog open, a screen holding input not yet saved (a loaded file, say, which the screen declares), or a
// field with text in it that has the focus.
import { useEffect } from "react";
import { dialogOpen } from "./dialogs";

const holders = new Set<object>();

/** Declares, while `holding` is true, that the calling screen holds input the user has not saved. */
export function useHoldsUnsavedInput(holding: boolean): void {
  useEffect(() => {
    if (!holding) return;
    const token = {};
    holders.add(token);
    return () => {
      holders.delete(token);
    };
  }, [holding]);
}

function typingInFilledField(): boolean {
  const el = document.activeElement;
  if (el instanceof HTMLElement && el.isContentEditable) return true;
  if (el instanceof HTMLTextAreaElement) return el.value !== "";
  return el instanceof HTMLInputElement && !["checkbox", "radio", "button", "submit", "file"].includes(el.type) && el.value !== "";
}

/** What keeps the screen from being taken now, in words for the chain bar, or null when it is free. */
export function screenInUse(): string | null {
  if (dialogOpen()) return "close the open dialog";
  if (holders.size > 0 || typingInFilledField()) return "save or clear the form you are filling in";
  return null;
}
