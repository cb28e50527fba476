import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useBackupConfigStore } from "../backupConfigStore";
import { useCorvantiLinkStore } from "../../chains/corvantiLinkStore";
import { installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { ClearBusinessDataCard, DatabaseBackupCard, RESET_BACKUP_KEY, backupSavedText, pageReload } from "./DataSection";

// Rendering can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
let reload: ReturnType<typeof vi.fn>;
beforeEach(() => {
  backend = installFakeBackend();
  localStorage.clear();
  sessionStorage.clear();
  useBackupConfigStore.setState({ triggerActions: ["restore_database"] });
  useCorvantiLinkStore.setState({ activeChainId: null, runContext: null });
  reload = vi.fn();
  pageReload.run = reload as () => void;
});
afterEach(() => backend.uninstall());

const flush = () => act(async () => undefined);
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const resetButton = () => screen.getByTestId("reset-button") as HTMLButtonElement;

describe("Clear business data", () => {
  it.each(["", "reset", "RESET ", " RESET", "RESE"])("keeps the button off for %j", (word) => {
    render(<ClearBusinessDataCard />);
    type("reset-confirm", word);
    expect(resetButton().disabled).toBe(true);
  });

  it("refuses while a chain runs, sending nothing", async () => {
    useCorvantiLinkStore.setState({ activeChainId: "cl-1", runContext: {} });
    render(<ClearBusinessDataCard />);
    type("reset-confirm", "RESET");
    fireEvent.click(resetButton());
    await flush();
    expect(screen.getByTestId("reset-error").textContent).toBe("Finish or stop the active automation before resetting.");
    expect(backend.names()).toEqual([]);
  });

  it("on success tidies the storage, keeps the recovery path for the reloaded page and reloads", async () => {
    backend.on("reset_business_data", "/data/backups/pre_reset_business_data_x.db");
    localStorage.setItem("quorvalinde-corvanti-links", JSON.stringify([{ id: "a", scope: "shared" }, { id: "b", scope: "local" }]));
    for (const key of ["quorvalinde-auth-session", "quorvalinde.pending-graph", "quorvalinde.saved-graph-run.1", "quorvalinde-hotkeys"])
      localStorage.setItem(key, "x");
    render(<ClearBusinessDataCard />);
    type("reset-confirm", "RESET");
    fireEvent.click(resetButton());
    expect(resetButton().textContent).toBe("Backing up and clearing…");
    await flush();
    expect(backend.calls).toEqual([{ cmd: "reset_business_data", args: { confirmation: "RESET" } }]);
    expect(JSON.parse(localStorage.getItem("quorvalinde-corvanti-links")!)).toEqual([{ id: "b", scope: "local" }]);
    expect(Object.keys(localStorage).sort()).toEqual(["quorvalinde-backup-config", "quorvalinde-corvanti-links", "quorvalinde-hotkeys"]);
    expect(sessionStorage.getItem(RESET_BACKUP_KEY)).toBe("/data/backups/pre_reset_business_data_x.db");
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it("shows a failure under the button and lets the user try again; the last reset's backup stays shown", async () => {
    sessionStorage.setItem(RESET_BACKUP_KEY, "/data/backups/pre_reset_business_data_old.db");
    backend.on("reset_business_data", refuse("Wait for the running automation to finish before resetting."));
    render(<ClearBusinessDataCard />);
    expect(screen.getByTestId("reset-done").textContent).toBe(
      "Business data cleared. Recovery backup: /data/backups/pre_reset_business_data_old.db",
    );
    type("reset-confirm", "RESET");
    fireEvent.click(resetButton());
    await flush();
    expect(screen.getByTestId("reset-error").textContent).toBe("Wait for the running automation to finish before resetting.");
    expect(resetButton().disabled).toBe(false);
    expect(reload).not.toHaveBeenCalled();
  });
});

describe("the recovery backup after a reset", () => {
  it("asks before restoring it, starting on Cancel, then restores it and says to restart", async () => {
    const path = "/data/backups/pre_reset_business_data_old.db";
    sessionStorage.setItem(RESET_BACKUP_KEY, path);
    backend.on("restore_database", null);
    render(<ClearBusinessDataCard />);
    fireEvent.click(screen.getByTestId("reset-backup-restore"));
    const question = screen.getByRole("alertdialog", { name: "Restore the recovery backup" });
    expect(within(question).getByTestId("dialog-subject").textContent).toBe("pre_reset_business_data_old.db");
    expect(document.activeElement?.textContent).toBe("Cancel");
    fireEvent.click(within(question).getByRole("button", { name: "Restore" }));
    await flush();
    // The restore is one of the actions the before-action backup guards.
    expect(backend.calls.filter((c) => c.cmd === "restore_database")).toEqual([]);
    fireEvent.click(within(screen.getByTestId("backup-prompt")).getByRole("button", { name: "Skip & Continue" }));
    await flush();
    expect(backend.calls.filter((c) => c.cmd === "restore_database")).toEqual([{ cmd: "restore_database", args: { srcPath: path } }]);
    expect(screen.getByTestId("backup-status").textContent).toBe("Restore complete. Please restart the application to reload all data.");
    expect(sessionStorage.getItem(RESET_BACKUP_KEY)).toBeNull();
    expect(screen.queryByTestId("reset-backup-restore")).toBeNull();
  });

  it("keeps the way back open when the restore is refused", async () => {
    sessionStorage.setItem(RESET_BACKUP_KEY, "/data/backups/pre_reset_business_data_old.db");
    backend.on("restore_database", refuse("Backup file not found"));
    render(<ClearBusinessDataCard />);
    fireEvent.click(screen.getByTestId("reset-backup-restore"));
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Restore" }));
    await flush();
    fireEvent.click(within(screen.getByTestId("backup-prompt")).getByRole("button", { name: "Skip & Continue" }));
    await flush();
    expect(screen.getByTestId("backup-status").textContent).toBe("Restore error: Backup file not found");
    expect(screen.getByTestId("reset-backup-restore")).toBeTruthy();
    expect(sessionStorage.getItem(RESET_BACKUP_KEY)).not.toBeNull();
  });
});

describe("Database Backup", () => {
  it("says where the backup went and opens its folder, a failed open changing nothing", async () => {
    backend.on("backup_database", "/data/backups/quorvalinde_backup_1.db").on("open_file", refuse("no opener"));
    render(<DatabaseBackupCard />);
    fireEvent.click(screen.getByTestId("create-backup"));
    await flush();
    await flush();
    expect(screen.getByTestId("backup-status").textContent).toBe("Backup saved: quorvalinde_backup_1.db — opening backups/ folder");
    expect(screen.getByTestId("backup-status").className).toContain("--ok");
    expect(backend.calls[1]).toEqual({ cmd: "open_file", args: { path: "/data/backups" } });
    expect(backupSavedText("C:\\d\\backups\\b.db")).toBe("Backup saved: b.db — opening backups/ folder");
  });

  it("asks for a backup first, then restores the trimmed path and says to restart", async () => {
    backend.on("restore_database", null);
    render(<DatabaseBackupCard />);
    expect((screen.getByTestId("restore-button") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByTestId("restore-choose")).toBeTruthy(); // the window has its dialog
    type("restore-path", "  /data/backups/b.db ");
    fireEvent.click(screen.getByTestId("restore-button"));
    await flush();
    expect(screen.getByTestId("backup-prompt")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Skip & Continue" }));
    await flush();
    await flush();
    expect(backend.calls).toEqual([{ cmd: "restore_database", args: { srcPath: "/data/backups/b.db" } }]);
    const status = screen.getByTestId("backup-status");
    expect(status.textContent).toBe("Restore complete. Please restart the application to reload all data.");
    expect(status.className).toContain("--ok");
  });

  it("shows a refused restore in red, and a chosen file lands in the field", async () => {
    useBackupConfigStore.setState({ triggerActions: [] });
    backend.on("restore_database", refuse("Backup integrity check failed")).on("choose_restore_backup", "/data/backups/picked.db");
    render(<DatabaseBackupCard />);
    fireEvent.click(screen.getByTestId("restore-choose"));
    await flush();
    expect((screen.getByTestId("restore-path") as HTMLInputElement).value).toBe("/data/backups/picked.db");
    fireEvent.click(screen.getByTestId("restore-button"));
    await flush();
    await flush();
    const status = screen.getByTestId("backup-status");
    expect(status.textContent).toBe("Restore error: Backup integrity check failed");
    expect(status.className).toContain("--error");
  });
});
