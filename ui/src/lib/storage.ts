// Browser local storage as the page uses it: preferences under keys beginning "quorvalinde-"; a value
// that is missing or unreadable gives the default.
import type { PersistStorage, StorageValue } from "zustand/middleware";

/** Whether a parsed JSON value is an object (not null, not an array). */
export function isJsonObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The JSON array stored under `key`, or null when it is absent, not JSON or not an array. */
export function readJsonArray(key: string): unknown[] | null {
  try {
    const raw = localStorage.getItem(key);
    if (raw === null) return null;
    const value: unknown = JSON.parse(raw);
    return Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}

/** Writes `value` as JSON under `key`; throws when the storage refuses the write. */
export function writeJson(key: string, value: unknown): void {
  localStorage.setItem(key, JSON.stringify(value));
}

/**
 * Storage for zustand's persist middleware in the stored form the page uses: one JSON object
 * {"state": {...}, "version": 0}. A value that is not JSON, not of that shape, or of another version
 * is treated as absent, so the store keeps its defaults; the stored state is merged field by field
 * over the defaults. Use it with `version: 0`.
 */
export function versionZeroStorage<S>(): PersistStorage<S> {
  return {
    getItem(name: string): StorageValue<S> | null {
      try {
        const raw = localStorage.getItem(name);
        if (raw === null) return null;
        const value = JSON.parse(raw) as { state?: unknown; version?: unknown } | null;
        if (!value || typeof value !== "object" || value.version !== 0) return null;
        const state = value.state;
        if (!state || typeof state !== "object" || Array.isArray(state)) return null;
        return { state: state as S, version: 0 };
      } catch {
        return null;
      }
    },
    setItem(name: string, value: StorageValue<S>): void {
      localStorage.setItem(name, JSON.stringify({ state: value.state, version: value.version ?? 0 }));
    },
    removeItem(name: string): void {
      localStorage.removeItem(name);
    },
  };
}
