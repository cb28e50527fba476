import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { useErpStore } from "../../stores/erpStore";
import { DEFAULT_HOTKEYS, useHotkeyStore } from "../../stores/hotkeyStore";
import { DEFAULT_NAV_ORDER } from "../../lib/views";
import { useDashboardLayoutStore, defaultModuleConfigs } from "./dashboardLayout";
import { ProfilesCard } from "./ProfilesCard";
import { BUILTIN_PROFILE, profileFileName, useProfileStore, type Profile } from "./profiles";

// Rendering can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

const good = {
  $schema: "quorvalinde-profile-v1",
  version: 1,
  id: "from-elsewhere",
  name: "Shop floor",
  created_at: "2020-01-01T00:00:00.000Z",
  updated_at: "2020-01-01T00:00:00.000Z",
  state: {
    dashboard: { activeModules: ["board", "kpis"], moduleConfigs: { trends: { chartType: "bar" } } },
    nav: { order: ["board", "parts"], collapsed: true },
    hotkeys: { command_palette: "k", new_record: "n", open_help: "f2" },
  },
  note: "kept as it was",
};

const stored = (key: string) => JSON.parse(localStorage.getItem(key) ?? "null");

beforeEach(() => {
  useProfileStore.setState({ profiles: [], defaultProfileId: "builtin-default" });
  useDashboardLayoutStore.setState({ activeModules: ["kpis", "quick-actions", "trends", "board"], moduleConfigs: defaultModuleConfigs() });
  useErpStore.setState({ navOrder: [...DEFAULT_NAV_ORDER], sidebarCollapsed: false });
  useHotkeyStore.setState({ bindings: { ...DEFAULT_HOTKEYS } });
});

describe("importing a profile", () => {
  it.each([
    ["text that is not JSON", "{not json", "Invalid JSON."],
    ["JSON that is not an object", "[1,2]", "Not a valid Quorvalinde profile file."],
    ["another schema", JSON.stringify({ ...good, $schema: "something-else" }), "Not a valid Quorvalinde profile file."],
    ["no schema", JSON.stringify({ version: 1, name: "x", state: {} }), "Not a valid Quorvalinde profile file."],
    ["the version as text", JSON.stringify({ ...good, version: "1" }), "Unsupported profile version."],
    ["version 2", JSON.stringify({ ...good, version: 2 }), "Unsupported profile version."],
    ["a name that is a number", JSON.stringify({ ...good, name: 7 }), "Profile is missing a name."],
    ["no name", JSON.stringify({ ...good, name: undefined }), "Profile is missing a name."],
    ["a null state", JSON.stringify({ ...good, state: null }), "Profile state is missing."],
    ["a state that is a list", JSON.stringify({ ...good, state: [] }), "Profile state is missing."],
    ["no state", JSON.stringify({ ...good, state: undefined }), "Profile state is missing."],
  ])("refuses %s and stores nothing", (_case, text, error) => {
    expect(useProfileStore.getState().importFromJson(text)).toBe(error);
    expect(useProfileStore.getState().profiles).toEqual([]);
    expect(localStorage.getItem("quorvalinde-profiles")).toBeNull();
  });

  it("takes the same file twice as two profiles with new ids and times, keeping every other member", () => {
    vi.useFakeTimers({ now: new Date("2026-03-04T05:06:07.089Z"), toFake: ["Date"] });
    try {
      expect(useProfileStore.getState().importFromJson(JSON.stringify(good))).toBeUndefined();
      expect(useProfileStore.getState().importFromJson(JSON.stringify(good))).toBeUndefined();
    } finally {
      vi.useRealTimers();
    }
    const [a, b] = stored("quorvalinde-profiles") as Profile[];
    expect(a.id).not.toBe(b.id);
    expect(a.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(a).toEqual({ ...good, id: a.id, created_at: "2026-03-04T05:06:07.089Z", updated_at: "2026-03-04T05:06:07.089Z" });
    expect(Object.keys(a)).toEqual(Object.keys(good));
    expect(b.name).toBe("Shop floor");
  });
});

describe("exporting", () => {
  it.each([
    ["Default", "Default.quorvalinde-profile.json"],
    ["Floor/Line 2", "Floor_Line 2.quorvalinde-profile.json"],
    ["  my_set-1 ", "my_set-1.quorvalinde-profile.json"],
    ["Café: été!", "Caf__ _t__.quorvalinde-profile.json"],
    ["📦 parts", "_ parts.quorvalinde-profile.json"],
  ])("names the file of %j %j", (name, file) => {
    expect(profileFileName(name)).toBe(file);
  });

  it("writes the built-in profile with all 24 views, indented by two spaces, and nothing for an unknown id", () => {
    const text = useProfileStore.getState().exportJson("builtin-default")!;
    expect(text.split("\n")[1]).toBe('  "$schema": "quorvalinde-profile-v1",');
    const parsed = JSON.parse(text);
    expect(Object.keys(parsed)).toEqual(["$schema", "version", "id", "name", "created_at", "updated_at", "state"]);
    expect(parsed.state.nav.order).toEqual([...DEFAULT_NAV_ORDER]);
    expect(parsed.state.nav.order).toHaveLength(24);
    expect(parsed.state.hotkeys).toEqual({ command_palette: "g", new_record: "n", open_help: "f1" });
    expect(useProfileStore.getState().exportJson("nope")).toBeUndefined();
  });
});

describe("saving, applying and the starred default", () => {
  it("saves the current layout and applies it back into the stores and their keys", () => {
    useDashboardLayoutStore.getState().setActiveModules(["low-stock"]);
    useErpStore.setState({ navOrder: ["parts", ...DEFAULT_NAV_ORDER.filter((v) => v !== "parts")], sidebarCollapsed: true });
    useHotkeyStore.getState().setBinding("open_help", "f2");
    const saved = useProfileStore.getState().saveCurrentAs("  Mine  ");
    expect(saved.name).toBe("Mine");
    expect(useProfileStore.getState().saveCurrentAs("   ").name).toBe("Unnamed Profile");

    useProfileStore.getState().applyProfile("builtin-default");
    expect(stored("plixa-erp-dashboard-modules")).toEqual(["kpis", "quick-actions", "trends", "board"]);
    expect(stored("quorvalinde-hotkeys")).toEqual(DEFAULT_HOTKEYS);
    expect(useErpStore.getState().sidebarCollapsed).toBe(false);

    useProfileStore.getState().applyProfile(saved.id);
    expect(useDashboardLayoutStore.getState().activeModules).toEqual(["low-stock"]);
    expect(stored("plixa-erp-dashboard-configs")).toEqual(defaultModuleConfigs());
    expect(stored("quorvalinde-nav-order")[0]).toBe("parts");
    expect(useErpStore.getState().sidebarCollapsed).toBe(true);
    expect(useHotkeyStore.getState().bindings.open_help).toBe("f2");
  });

  it("fills members of an imported state that are missing or misshapen from the built-in profile", () => {
    const odd = { ...good, state: { dashboard: { activeModules: "kpis" }, nav: { order: [1, 2] }, hotkeys: { open_help: 5, new_record: "x" } } };
    useProfileStore.getState().importFromJson(JSON.stringify(odd));
    useProfileStore.getState().applyProfile(useProfileStore.getState().profiles[0].id);
    expect(useDashboardLayoutStore.getState().activeModules).toEqual(BUILTIN_PROFILE.state.dashboard.activeModules);
    expect(useDashboardLayoutStore.getState().moduleConfigs).toEqual(defaultModuleConfigs());
    expect(useErpStore.getState().navOrder).toEqual([...DEFAULT_NAV_ORDER]);
    expect(useHotkeyStore.getState().bindings).toEqual({ command_palette: "g", new_record: "x", open_help: "f1" });
  });

  it("stars the built-in profile again when the starred one is deleted, and resets to it", () => {
    const mine = useProfileStore.getState().saveCurrentAs("Mine");
    useProfileStore.getState().setDefaultProfileId(mine.id);
    expect(localStorage.getItem("quorvalinde-default-profile")).toBe(mine.id);
    useProfileStore.getState().deleteProfile("builtin-default");
    useProfileStore.getState().deleteProfile(mine.id);
    expect(localStorage.getItem("quorvalinde-default-profile")).toBe("builtin-default");
    expect(stored("quorvalinde-profiles")).toEqual([]);
    useHotkeyStore.getState().setBinding("command_palette", "z");
    useProfileStore.getState().resetToDefault();
    expect(useHotkeyStore.getState().bindings.command_palette).toBe("g");
  });

  it("starts with an empty list when the stored profiles are not JSON", async () => {
    localStorage.setItem("quorvalinde-profiles", "{oops");
    vi.resetModules();
    const fresh = await import("./profiles");
    expect(fresh.useProfileStore.getState().profiles).toEqual([]);
    expect(fresh.useProfileStore.getState().defaultProfileId).toBe("builtin-default");
  });
});

describe("the View Profiles card", () => {
  const pick = (text: string) => {
    const input = screen.getByTestId("profile-import-input") as HTMLInputElement;
    const file = new File([text], "p.json", { type: "application/json" });
    fireEvent.change(input, { target: { files: [file] } });
  };

  it("imports a file or shows the import error in red, and lists the built-in row first", async () => {
    render(<ProfilesCard />);
    pick('{"$schema":"quorvalinde-profile-v1","version":"1","name":"x","state":{}}');
    await waitFor(() => expect(screen.getByTestId("profiles-message").textContent).toBe("Unsupported profile version."));
    expect(screen.getByTestId("profiles-message").className).toContain("--error");
    pick(JSON.stringify(good));
    await waitFor(() => expect(screen.getByTestId("profiles-message").textContent).toBe("Profile imported successfully."));
    expect(screen.getAllByTestId("profile-name").map((n) => n.textContent)).toEqual(["Default", "Shop floor"]);
    expect(screen.getAllByTestId("profile-row")[1].textContent).toContain("Saved ");
  });

  it("saves under the trimmed name, confirms a delete, and hides the message after 3.5 seconds", () => {
    vi.useFakeTimers();
    try {
      render(<ProfilesCard />);
      const field = screen.getByPlaceholderText("Profile name…");
      expect(screen.getByRole("button", { name: "Save Current" })).toHaveProperty("disabled", true);
      fireEvent.change(field, { target: { value: "  Night shift " } });
      fireEvent.keyDown(field, { key: "Enter" });
      expect(screen.getByTestId("profiles-message").textContent).toBe('Profile "Night shift" saved.');
      expect((field as HTMLInputElement).value).toBe("");
      fireEvent.click(screen.getByRole("button", { name: "Delete" }));
      fireEvent.click(screen.getByRole("button", { name: "Confirm" }));
      expect(screen.getByTestId("profiles-message").textContent).toBe('"Night shift" deleted.');
      act(() => void vi.advanceTimersByTime(3499));
      expect(screen.queryByTestId("profiles-message")).not.toBeNull();
      act(() => void vi.advanceTimersByTime(1));
      expect(screen.queryByTestId("profiles-message")).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});
