// View profiles: named snapshots of the dashboard layout, the sidebar order and the three keys, kept
// in local storage, applied at any time, exported as a file and imported from one. "Default" is
// built in: never stored, always listed first, never deleted.
import { create } from "zustand";
import { nowIso } from "../../lib/clock";
import { isJsonObject, writeJson } from "../../lib/storage";
import { newUuidV4 } from "../../lib/uuid";
import { useErpStore } from "../../stores/erpStore";
import { DEFAULT_HOTKEYS, HOTKEYS_KEY, useHotkeyStore, type HotkeyBindings } from "../../stores/hotkeyStore";
import { DEFAULT_NAV_ORDER, type ViewId } from "../../lib/views";
import { DEFAULT_ACTIVE_MODULES, defaultModuleConfigs, useDashboardLayoutStore, type ModuleConfigs } from "./dashboardLayout";

export const PROFILES_KEY = "quorvalinde-profiles";
export const DEFAULT_PROFILE_KEY = "quorvalinde-default-profile";
export const PROFILE_SCHEMA = "quorvalinde-profile-v1";
export const BUILTIN_PROFILE_ID = "builtin-default";
export const PROFILE_FILE_ENDING = ".quorvalinde-profile.json";

export interface ProfileState {
  dashboard: { activeModules: string[]; moduleConfigs: ModuleConfigs };
  nav: { order: string[]; collapsed: boolean };
  hotkeys: Record<string, string>;
}

export interface Profile {
  $schema: string;
  version: number;
  id: string;
  name: string;
  created_at: string;
  updated_at: string;
  state: ProfileState;
  [member: string]: unknown;
}

export const BUILTIN_PROFILE: Readonly<Profile> = {
  $schema: PROFILE_SCHEMA,
  version: 1,
  id: BUILTIN_PROFILE_ID,
  name: "Default",
  created_at: "2026-01-01T00:00:00.000Z",
  updated_at: "2026-01-01T00:00:00.000Z",
  state: {
    dashboard: { activeModules: [...DEFAULT_ACTIVE_MODULES], moduleConfigs: defaultModuleConfigs() },
    nav: { order: [...DEFAULT_NAV_ORDER], collapsed: false },
    hotkeys: { ...DEFAULT_HOTKEYS },
  },
};

const isTextList = (value: unknown): value is string[] => Array.isArray(value) && value.every((v) => typeof v === "string");

function loadProfiles(): Profile[] {
  try {
    const raw = localStorage.getItem(PROFILES_KEY);
    const stored: unknown = raw === null ? [] : JSON.parse(raw);
    return Array.isArray(stored) ? stored.filter((p): p is Profile => isJsonObject(p) && typeof p.id === "string") : [];
  } catch {
    return [];
  }
}

function loadDefaultProfileId(): string {
  try {
    return localStorage.getItem(DEFAULT_PROFILE_KEY) ?? BUILTIN_PROFILE_ID;
  } catch {
    return BUILTIN_PROFILE_ID;
  }
}

/** The layout as it is now. */
export function captureState(): ProfileState {
  const { activeModules, moduleConfigs } = useDashboardLayoutStore.getState();
  const { navOrder, sidebarCollapsed } = useErpStore.getState();
  return {
    dashboard: { activeModules: [...activeModules], moduleConfigs: structuredClone(moduleConfigs) },
    nav: { order: [...navOrder], collapsed: sidebarCollapsed },
    hotkeys: { ...useHotkeyStore.getState().bindings },
  };
}

/**
 * The state to apply, every member in a shape the stores can read. A file may carry a member that is
 * missing or of another shape; that member takes the built-in profile's value, so nothing is applied
 * half-way or in a form the sidebar, the dashboard or the key handling cannot read. Well-formed values
 * are taken as they are.
 */
export function applicableState(state: unknown): ProfileState {
  const s = isJsonObject(state) ? state : {};
  const builtin = BUILTIN_PROFILE.state;
  const dashboard = isJsonObject(s.dashboard) ? s.dashboard : {};
  const nav = isJsonObject(s.nav) ? s.nav : {};
  const hotkeys = isJsonObject(s.hotkeys) ? s.hotkeys : {};
  const keys: Record<string, string> = { ...builtin.hotkeys };
  for (const [action, key] of Object.entries(hotkeys)) if (typeof key === "string") keys[action] = key;
  return {
    dashboard: {
      activeModules: isTextList(dashboard.activeModules) ? [...dashboard.activeModules] : [...builtin.dashboard.activeModules],
      moduleConfigs: isJsonObject(dashboard.moduleConfigs)
        ? (structuredClone(dashboard.moduleConfigs) as ModuleConfigs)
        : defaultModuleConfigs(),
    },
    nav: {
      order: isTextList(nav.order) ? [...nav.order] : [...builtin.nav.order],
      collapsed: typeof nav.collapsed === "boolean" ? nav.collapsed : builtin.nav.collapsed,
    },
    hotkeys: keys,
  };
}

/** Writes one state into the stores and their keys: dashboard, then navigation, then keys. */
export function applyState(state: unknown): void {
  const s = applicableState(state);
  const dashboard = useDashboardLayoutStore.getState();
  dashboard.setActiveModules(s.dashboard.activeModules);
  dashboard.setModuleConfigs(s.dashboard.moduleConfigs);
  useErpStore.getState().reorderNav(s.nav.order as ViewId[]);
  useErpStore.setState({ sidebarCollapsed: s.nav.collapsed });
  writeJson(HOTKEYS_KEY, s.hotkeys);
  useHotkeyStore.setState({ bindings: s.hotkeys as HotkeyBindings });
}

/** The file name of an exported profile: only ASCII letters, digits, "_", "-" and white space kept. */
export function profileFileName(name: string): string {
  return `${name.replace(/[^A-Za-z0-9_\-\s]/gu, "_").trim()}${PROFILE_FILE_ENDING}`;
}

/** Why a file is not a profile, or null when it is one. */
export function profileImportError(parsed: unknown): string | null {
  const p = isJsonObject(parsed) ? parsed : {};
  if (p.$schema !== PROFILE_SCHEMA) return "Not a valid Quorvalinde profile file.";
  if (p.version !== 1) return "Unsupported profile version.";
  if (typeof p.name !== "string") return "Profile is missing a name.";
  if (!isJsonObject(p.state)) return "Profile state is missing.";
  return null;
}

export interface ProfileStore {
  profiles: Profile[];
  defaultProfileId: string;
  saveCurrentAs(name: string): Profile;
  applyProfile(id: string): void;
  setDefaultProfileId(id: string): void;
  resetToDefault(): void;
  deleteProfile(id: string): void;
  exportJson(id: string): string | undefined;
  /** An error text, or undefined when the profile was imported. */
  importFromJson(text: string): string | undefined;
}

export function findProfile(profiles: readonly Profile[], id: string): Profile | undefined {
  return id === BUILTIN_PROFILE_ID ? BUILTIN_PROFILE : profiles.find((p) => p.id === id);
}

export const useProfileStore = create<ProfileStore>()((set, get) => {
  const store = (profiles: Profile[]) => {
    writeJson(PROFILES_KEY, profiles);
    set({ profiles });
  };
  return {
    profiles: loadProfiles(),
    defaultProfileId: loadDefaultProfileId(),
    saveCurrentAs: (name) => {
      const now = nowIso();
      const profile: Profile = {
        $schema: PROFILE_SCHEMA,
        version: 1,
        id: newUuidV4(),
        name: name.trim() || "Unnamed Profile",
        created_at: now,
        updated_at: now,
        state: captureState(),
      };
      store([...get().profiles, profile]);
      return profile;
    },
    applyProfile: (id) => {
      const profile = findProfile(get().profiles, id);
      if (profile) applyState(profile.state);
    },
    setDefaultProfileId: (id) => {
      localStorage.setItem(DEFAULT_PROFILE_KEY, id);
      set({ defaultProfileId: id });
    },
    resetToDefault: () => {
      const profile = findProfile(get().profiles, get().defaultProfileId) ?? BUILTIN_PROFILE;
      applyState(profile.state);
    },
    deleteProfile: (id) => {
      if (id === BUILTIN_PROFILE_ID) return;
      store(get().profiles.filter((p) => p.id !== id));
      if (get().defaultProfileId === id) get().setDefaultProfileId(BUILTIN_PROFILE_ID);
    },
    exportJson: (id) => {
      const profile = findProfile(get().profiles, id);
      return profile ? JSON.stringify(profile, null, 2) : undefined;
    },
    importFromJson: (text) => {
      let parsed: unknown;
      try {
        parsed = JSON.parse(text);
      } catch {
        return "Invalid JSON.";
      }
      const error = profileImportError(parsed);
      if (error) return error;
      const now = nowIso();
      const profile = { ...(parsed as Profile), id: newUuidV4(), created_at: now, updated_at: now };
      store([...get().profiles, profile]);
      return undefined;
    },
  };
});

/** Offers the text as a file download through the web view. */
export function downloadText(fileName: string, text: string, type = "application/json"): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
