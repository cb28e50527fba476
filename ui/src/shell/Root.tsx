// The page's root: reads the stored theme once, then draws the shell. The shell's dialogs, toasts and
// menus are the page's own blocks (kit/dialogs, ToastStack, the kit's ContextMenu); no component library's
// provider or style sheet sits around them.
import { useState } from "react";
import { AppShell } from "./AppShell";
import { loadTheme } from "./theme";

export function Root() {
  // The stored theme is read once, when the shell is created.
  useState(() => {
    loadTheme();
    return true;
  });
  return <AppShell />;
}
