import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BACKUP_TRIGGER_ACTIONS, useBackupConfigStore } from "../backupConfigStore";
import { useToastStore } from "../../stores/toastStore";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { useAutoBackupTimer } from "./autoBackupTimer";
import { SmartBackupsCard } from "./SmartBackupsCard";

// Rendering can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

const KEY = "quorvalinde-backup-config";
let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend();
  useBackupConfigStore.setState({ autoBackupEnabled: false, autoBackupIntervalMinutes: 60, triggerActions: ["restore_database"] });
  localStorage.clear();
  useToastStore.setState({ toasts: [] });
});
afterEach(() => backend.uninstall());

async function freshStore() {
  vi.resetModules();
  return (await import("../backupConfigStore")).useBackupConfigStore;
}

describe("the stored backup preferences", () => {
  it.each([
    ["nothing stored", null, { autoBackupEnabled: false, autoBackupIntervalMinutes: 60, triggerActions: ["restore_database"] }],
    [
      "some members",
      '{"state":{"autoBackupEnabled":true,"triggerActions":[]},"version":0}',
      { autoBackupEnabled: true, autoBackupIntervalMinutes: 60, triggerActions: [] },
    ],
    ["another version", '{"state":{"autoBackupEnabled":true},"version":1}', { autoBackupEnabled: false, autoBackupIntervalMinutes: 60, triggerActions: ["restore_database"] }],
    ["text that is not JSON", "{nope", { autoBackupEnabled: false, autoBackupIntervalMinutes: 60, triggerActions: ["restore_database"] }],
    [
      "members of the wrong type",
      '{"state":{"autoBackupEnabled":"yes","autoBackupIntervalMinutes":15,"triggerActions":"import_csv"},"version":0}',
      { autoBackupEnabled: false, autoBackupIntervalMinutes: 15, triggerActions: ["restore_database"] },
    ],
  ])("start from %s", async (_case, raw, expected) => {
    if (raw !== null) localStorage.setItem(KEY, raw);
    const store = await freshStore();
    const { autoBackupEnabled, autoBackupIntervalMinutes, triggerActions } = store.getState();
    expect({ autoBackupEnabled, autoBackupIntervalMinutes, triggerActions }).toEqual(expected);
    expect(localStorage.getItem(KEY)).toBe(raw);
  });

  it("writes the whole state after each change; an emptied list stays stored as empty", async () => {
    const store = await freshStore();
    store.getState().setAutoBackup(true, 15);
    store.getState().setAutoBackup(false);
    store.getState().toggleTriggerAction("import_csv");
    store.getState().toggleTriggerAction("restore_database");
    store.getState().toggleTriggerAction("import_csv");
    expect(JSON.parse(localStorage.getItem(KEY)!)).toEqual({
      state: { autoBackupEnabled: false, autoBackupIntervalMinutes: 15, triggerActions: [] },
      version: 0,
    });
    expect(store.getState().hasTrigger("restore_database")).toBe(false);
  });
});

describe("the automatic backup timer", () => {
  function Timer() {
    useAutoBackupTimer();
    return null;
  }

  it("backs up one full period after enabling, every period after, and waits afresh after a change", async () => {
    vi.useFakeTimers();
    try {
      backend.on("backup_auto", "/d/backups/auto/scheduled.db");
      render(<Timer />);
      act(() => useBackupConfigStore.getState().setAutoBackup(true, 15));
      await act(async () => void vi.advanceTimersByTime(15 * 60_000 - 1));
      expect(backend.calls).toEqual([]);
      await act(async () => void vi.advanceTimersByTime(1));
      await act(async () => void vi.advanceTimersByTime(15 * 60_000));
      expect(backend.calls).toEqual([
        { cmd: "backup_auto", args: { label: "scheduled" } },
        { cmd: "backup_auto", args: { label: "scheduled" } },
      ]);
      act(() => useBackupConfigStore.getState().setAutoBackup(true, 1440));
      await act(async () => void vi.advanceTimersByTime(1439 * 60_000));
      expect(backend.calls).toHaveLength(2);
      await act(async () => void vi.advanceTimersByTime(60_000));
      expect(backend.calls).toHaveLength(3);
      act(() => useBackupConfigStore.getState().setAutoBackup(false));
      await act(async () => void vi.advanceTimersByTime(2 * 1440 * 60_000));
      expect(backend.calls).toHaveLength(3);
      expect(useToastStore.getState().toasts).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("warns when an automatic backup fails and tries again at the next tick", async () => {
    vi.useFakeTimers();
    try {
      backend.on("backup_auto", refuse("Backup folder is not writable"));
      render(<Timer />);
      act(() => useBackupConfigStore.getState().setAutoBackup(true, 30));
      await act(async () => void vi.advanceTimersByTime(30 * 60_000));
      expect(useToastStore.getState().toasts.map((t) => [t.type, t.message])).toEqual([
        ["warning", "Automatic backup failed: Backup folder is not writable"],
      ]);
      await act(async () => void vi.advanceTimersByTime(30 * 60_000));
      expect(backend.calls).toHaveLength(2);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("the Smart Backups card", () => {
  it("shows the folder and the count once answered, the interval while enabled, and the trigger list", async () => {
    const dir = deferred<string>();
    backend.on("get_data_dir", () => dir.promise).on("list_auto_backups", ["a.db", "b.db", "c.db"]);
    render(<SmartBackupsCard />);
    await act(async () => undefined);
    expect(screen.queryByTestId("backup-location")).toBeNull();
    expect(screen.getByTestId("backup-count").textContent).toBe("Auto backups stored: 3 (max 24 kept)");
    await act(async () => dir.resolve("/home/u/.local/share/plixa"));
    expect(screen.getByTestId("backup-location").textContent).toBe("Backup location: /home/u/.local/share/plixa/backups/auto/");

    expect(screen.queryByRole("combobox")).toBeNull();
    fireEvent.click(screen.getByLabelText("Enable automatic backups"));
    const select = screen.getByRole("combobox") as HTMLSelectElement;
    expect(select.selectedOptions[0].textContent).toBe("1 hour");
    expect([...select.options].map((o) => o.textContent)).toEqual(["15 minutes", "30 minutes", "1 hour", "4 hours", "8 hours", "Daily"]);
    fireEvent.change(select, { target: { value: "240" } });
    expect(useBackupConfigStore.getState()).toMatchObject({ autoBackupEnabled: true, autoBackupIntervalMinutes: 240 });

    const boxes = screen.getAllByRole("checkbox").slice(1) as HTMLInputElement[];
    expect(boxes.map((b) => b.parentElement!.textContent)).toEqual(BACKUP_TRIGGER_ACTIONS.map((a) => a.label));
    expect(boxes.filter((b) => b.checked).map((b) => b.parentElement!.textContent)).toEqual(["Restore Database"]);
    fireEvent.click(boxes[0]);
    expect(useBackupConfigStore.getState().triggerActions).toEqual(["restore_database", "receive_native_po"]);
    expect(backend.names().sort()).toEqual(["get_data_dir", "list_auto_backups"]);
  });

  it("leaves out the lines whose command fails, with no message", async () => {
    backend.on("get_data_dir", refuse("Command get_data_dir not found"));
    render(<SmartBackupsCard />);
    await act(async () => undefined);
    expect(screen.queryByTestId("backup-location")).toBeNull();
    expect(screen.queryByTestId("backup-count")).toBeNull();
    expect(screen.getByTestId("auto-backups").textContent).not.toContain("not found");
  });
});
