// The screen host: what draws a view's screen, handed down by the shell. A screen that shows other screens
// (the chain page's live preview) reads it here instead of importing the screen table, which itself loads
// that screen; this module imports no screen.
import { createContext, useContext, type ComponentType, type ReactNode } from "react";

/** Draws the screen of `view`; `fallback` stands in while a screen loaded on first use arrives. */
export type ScreenHost = ComponentType<{ view: string; fallback?: ReactNode }>;

const ScreenHostContext = createContext<ScreenHost | null>(null);

export const ScreenHostProvider = ScreenHostContext.Provider;

/** The shell's screen host; null outside the shell. */
export function useScreenHost(): ScreenHost | null {
  return useContext(ScreenHostContext);
}
