import { describe, expect, it } from "vitest";
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { versionZeroStorage } from "./storage";

interface Prefs {
  enabled: boolean;
  intervalMinutes: number;
  setEnabled(enabled: boolean): void;
}

const KEY = "quorvalinde-test-prefs";

function makeStore() {
  return create<Prefs>()(
    persist(
      (set) => ({ enabled: false, intervalMinutes: 30, setEnabled: (enabled) => set({ enabled }) }),
      { name: KEY, version: 0, storage: versionZeroStorage<Prefs>() },
    ),
  );
}

describe("the persisted {state, version} form", () => {
  it.each([
    ["a stored field over its default, the missing one kept", '{"state":{"enabled":true},"version":0}', true],
    ["another version", '{"state":{"enabled":true},"version":1}', false],
    ["no version", '{"state":{"enabled":true}}', false],
    ["text that is not JSON", "{state", false],
    ["a state that is not an object", '{"state":[true],"version":0}', false],
  ])("reads %s", (_name, stored, enabled) => {
    localStorage.setItem(KEY, stored);
    const store = makeStore();
    expect(store.getState().enabled).toBe(enabled);
    expect(store.getState().intervalMinutes).toBe(30);
    expect(localStorage.getItem(KEY)).toBe(stored);
  });

  it("writes the whole state after a change, not at load", () => {
    const store = makeStore();
    expect(localStorage.getItem(KEY)).toBeNull();
    store.getState().setEnabled(true);
    expect(JSON.parse(localStorage.getItem(KEY)!)).toEqual({ state: { enabled: true, intervalMinutes: 30 }, version: 0 });
  });
});
