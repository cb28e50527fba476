// The page's root: the component library's providers (following the active theme's colour scheme)
// around the shell.
import { createTheme, MantineProvider } from "@mantine/core";
import { ModalsProvider } from "@mantine/modals";
import { Notifications } from "@mantine/notifications";
import { useState, type ReactNode } from "react";
import { AppShell } from "./AppShell";
import { colorScheme, loadTheme, useThemeSetting } from "./theme";

const mantineTheme = createTheme({
  fontFamily: "var(--hv-font-ui)",
  fontFamilyMonospace: "var(--hv-font-mono)",
  headings: { fontFamily: "var(--hv-font-display)" },
  defaultRadius: 0,
  primaryColor: "orange",
});

function ThemedProvider({ children }: { children: ReactNode }) {
  // The stored theme is read once, when the shell is created.
  useState(() => {
    loadTheme();
    return true;
  });
  const [theme] = useThemeSetting();
  return (
    <MantineProvider theme={mantineTheme} forceColorScheme={colorScheme(theme)}>
      {children}
    </MantineProvider>
  );
}

export function Root() {
  return (
    <ThemedProvider>
      <ModalsProvider>
        <Notifications />
        <AppShell />
      </ModalsProvider>
    </ThemedProvider>
  );
}
