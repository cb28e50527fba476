// The three colour themes. The active one is applied as data-hv-theme on the document's root element
// and stored as plain text under "hv-theme"; the style sheet does the rest through the cascade.
import { useEffect } from "react";
import { create } from "zustand";

export const THEME_KEY = "hv-theme";

export const THEMES = [
  { id: "manila", label: "MNL", tooltip: "Manila — light", scheme: "light" },
  { id: "workshop", label: "WRK", tooltip: "Workshop — warm dark", scheme: "dark" },
  { id: "ink", label: "INK", tooltip: "Ink — presentation", scheme: "dark" },
] as const;

export type ThemeId = (typeof THEMES)[number]["id"];

export const DEFAULT_THEME: ThemeId = "workshop";

/** A stored theme name as the page reads it: the three ids as they are, the older "paper" as manila. */
export function themeFromStored(value: string | null): ThemeId {
  if (value === "paper") return "manila";
  return THEMES.some((t) => t.id === value) ? (value as ThemeId) : DEFAULT_THEME;
}

export function readStoredTheme(): ThemeId {
  try {
    return themeFromStored(localStorage.getItem(THEME_KEY));
  } catch {
    return DEFAULT_THEME;
  }
}

interface ThemeState {
  theme: ThemeId;
  setTheme(theme: ThemeId): void;
}

const useThemeStore = create<ThemeState>()((set) => ({
  theme: DEFAULT_THEME,
  setTheme: (theme) => set({ theme }),
}));

/** Reads the stored theme; the shell calls it once when it is created. */
export function loadTheme(): void {
  useThemeStore.setState({ theme: readStoredTheme() });
}

/** The active theme and its setter. */
export function useThemeSetting(): [ThemeId, (theme: ThemeId) => void] {
  const theme = useThemeStore((s) => s.theme);
  return [theme, useThemeStore.getState().setTheme];
}

/** Applies the active theme to the document and stores it, after the first drawing and each change. */
export function useAppliedTheme(): ThemeId {
  const [theme] = useThemeSetting();
  useEffect(() => {
    document.documentElement.setAttribute("data-hv-theme", theme);
    try {
      localStorage.setItem(THEME_KEY, theme);
    } catch {
      // a storage that refuses the write keeps the theme for this page only
    }
  }, [theme]);
  return theme;
}

export function ThemeSwitch() {
  const [theme, setTheme] = useThemeSetting();
  return (
    <div role="group" aria-label="Theme" className="hv-themeswitch">
      {THEMES.map((t) => (
        <button key={t.id} type="button" title={t.tooltip} aria-pressed={theme === t.id} onClick={() => setTheme(t.id)}>
          {t.label}
        </button>
      ))}
    </div>
  );
}
