// The data cards of the settings view: "Clear business data" (start over with the sign-in accounts
// kept, after a verified recovery backup) and "Database Backup" (a backup now, and the restore of a
// chosen or pasted backup file, guarded by the before-action backup prompt).
import { useEffect, useRef, useState } from "react";
import { errorText, inDesktopWindow, invoke } from "../../lib/bridge";
import { openSavedFile, savedFileAddress } from "../../lib/opening";
import { automationInProgress, SAVED_GRAPH_RUN_PREFIX } from "../../chains/runner";
import { LINKS_KEY } from "../../chains/corvantiLinkStore";
import { ConfirmDialog } from "../../kit/dialogs";
import { BackupPromptDialog, fileNameOf, useBackupPrompt } from "./backupPrompt";
import "./dataSection.css";

export const RESET_WORD = "RESET";
export const RESET_BACKUP_KEY = "quorvalinde-reset-backup";
const SIGNED_IN_KEY = "quorvalinde-auth-session";
const PENDING_GRAPH_KEY = "quorvalinde.pending-graph";

/**
 * After a reset the browser storage forgets what belonged to the cleared database: chain links shared
 * through it, the signed-in session and the saved workflow runs. Local chain templates and preferences stay.
 */
export function tidyStorageAfterReset(): void {
  try {
    const raw = localStorage.getItem(LINKS_KEY);
    if (raw !== null) {
      const links: unknown = JSON.parse(raw);
      if (Array.isArray(links)) {
        const kept = links.filter((l) => !(l && typeof l === "object" && (l as { scope?: unknown }).scope === "shared"));
        localStorage.setItem(LINKS_KEY, JSON.stringify(kept));
      }
    }
  } catch {
    // Unreadable links are left as they are.
  }
  localStorage.removeItem(SIGNED_IN_KEY);
  localStorage.removeItem(PENDING_GRAPH_KEY);
  const runs: string[] = [];
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    if (key?.startsWith(SAVED_GRAPH_RUN_PREFIX)) runs.push(key);
  }
  for (const key of runs) localStorage.removeItem(key);
}

/** What a restore that worked says: the running page still holds the data from before it. */
const RESTORED_TEXT = "Restore complete. Please restart the application to reload all data.";

/** Puts a backup in place of the data: one on the machine by its path, or one chosen in the browser by its
 *  bytes. Sign-ins do not survive a restore: the restored database has no sessions. */
async function restoreBackup(from: { srcPath: string } | { data: number[] }): Promise<void> {
  if ("data" in from) await invoke("restore_uploaded_backup", from);
  else await invoke("restore_database", from);
  localStorage.removeItem(SIGNED_IN_KEY);
}

/** Reloads the page; tests replace it. */
export const pageReload = { run: () => window.location.reload() };

export function ClearBusinessDataCard() {
  const [word, setWord] = useState("");
  const [running, setRunning] = useState(false);
  const [error, setError] = useState("");
  const recovery = sessionStorage.getItem(RESET_BACKUP_KEY);

  const reset = async () => {
    setError("");
    if (automationInProgress()) {
      setError("Finish or stop the active automation before resetting.");
      return;
    }
    setRunning(true);
    try {
      const path = await invoke("reset_business_data", { confirmation: word });
      tidyStorageAfterReset();
      sessionStorage.setItem(RESET_BACKUP_KEY, path);
      pageReload.run();
    } catch (e) {
      setError(errorText(e));
      setRunning(false);
    }
  };

  return (
    <section className="card hv-settings__card" data-testid="settings-card-clear-data">
      <h3 className="hv-settings__title">Clear business data</h3>
      <p className="hv-settings__hint">
        Start fresh after trying sample data. This clears all business records, balances, company details, and shared
        automations. Your sign-in accounts, application preferences, and local automation templates are kept.
      </p>
      <p className="hv-settings__hint">
        A verified recovery backup is required and created automatically. Existing exports, attachment files, and backups
        stay on disk. Close other editing windows and finish any running automation first. The app reloads after reset.
      </p>
      <label className="hv-data__field">
        <span>Type RESET to confirm</span>
        <input
          type="text"
          autoComplete="off"
          spellCheck={false}
          value={word}
          disabled={running}
          onChange={(e) => setWord(e.target.value)}
          data-testid="reset-confirm"
        />
      </label>
      <div>
        <button
          type="button"
          className="btn btn-danger"
          disabled={word !== RESET_WORD || running}
          onClick={() => void reset()}
          data-testid="reset-button"
        >
          {running ? "Backing up and clearing…" : "Back up and clear business data"}
        </button>
      </div>
      {error && (
        <p className="hv-settings__message hv-settings__message--error" role="alert" data-testid="reset-error">
          {error}
        </p>
      )}
      {recovery !== null && (
        <p className="hv-settings__message hv-settings__message--ok" role="status" data-testid="reset-done">
          Business data cleared. Recovery backup: {recovery}
        </p>
      )}
      {recovery !== null && <RecoveryBackupActions path={recovery} />}
    </section>
  );
}

/** What can be done with the recovery backup a reset made: bring it into the browser, or put it back. */
function RecoveryBackupActions({ path }: { path: string }) {
  const prompt = useBackupPrompt();
  const [asking, setAsking] = useState(false);
  const [restoring, setRestoring] = useState(false);
  const [status, setStatus] = useState("");
  const restore = prompt.guard("restore_database", async () => {
    await restoreBackup({ srcPath: path });
    // The reset it undoes is no longer the news.
    sessionStorage.removeItem(RESET_BACKUP_KEY);
    setStatus(RESTORED_TEXT);
  });
  const run = async () => {
    setAsking(false);
    setRestoring(true);
    try {
      await restore();
    } catch (e) {
      setStatus(`Restore error: ${errorText(e)}`);
    } finally {
      setRestoring(false);
    }
  };
  const done = status === RESTORED_TEXT;
  return (
    <div className="hv-data__actions" data-testid="reset-recovery">
      {!inDesktopWindow() && (
        <a className="btn" href={savedFileAddress(path)} download={fileNameOf(path)} data-testid="reset-backup-download">
          Download recovery backup
        </a>
      )}
      {!done && (
        <button type="button" className="btn" disabled={restoring} onClick={() => setAsking(true)} data-testid="reset-backup-restore">
          {restoring ? "Restoring..." : "Restore recovery backup…"}
        </button>
      )}
      {status && <BackupStatus status={status} />}
      {asking && (
        <ConfirmDialog
          title="Restore the recovery backup"
          subject={fileNameOf(path)}
          message="This replaces all current data with the data as it was before the reset."
          confirmLabel="Restore"
          destructive
          onConfirm={() => void run()}
          onCancel={() => setAsking(false)}
        />
      )}
      <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
    </div>
  );
}

/** The line after a new backup: in the desktop window "Backup saved: {file} — opening {folder}/ folder"
 *  (the folder is opened), in a browser "Backup saved: {whole path}" beside its download link. */
export function backupSavedText(path: string, desktop = true): string {
  if (!desktop) return `Backup saved: ${path}`;
  const parts = path.split(/[\\/]/);
  const folder = parts.length > 1 ? parts[parts.length - 2] : "";
  return `Backup saved: ${fileNameOf(path)} — opening ${folder}/ folder`;
}

/** The folder part of a path: everything before its last separator. */
function folderOf(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  return cut > 0 ? path.slice(0, cut) : path;
}

const BROWSER_PLACEHOLDER = "/…/backups/quorvalinde_backup_2026-03-08_12-00-00.db";

export function DatabaseBackupCard() {
  const prompt = useBackupPrompt();
  const desktop = inDesktopWindow();
  const [backingUp, setBackingUp] = useState(false);
  const [busy, setBusy] = useState<"none" | "choosing" | "restoring">("none");
  const [source, setSource] = useState("");
  // A file chosen in the browser: its bytes go to the back end when the field still shows its name.
  const [chosenFile, setChosenFile] = useState<File | null>(null);
  const [saved, setSaved] = useState<string | null>(null);
  const [status, setStatus] = useState("");
  const fileInput = useRef<HTMLInputElement>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const createBackup = async () => {
    setBackingUp(true);
    setSaved(null);
    try {
      const path = await invoke("backup_database");
      if (!live.current) return;
      setStatus(backupSavedText(path, desktop));
      // A browser cannot be shown a folder of the machine that serves it: it downloads the file instead.
      if (desktop) openSavedFile(folderOf(path)).catch(() => undefined);
      else setSaved(path);
    } catch (e) {
      if (live.current) setStatus(`Backup error: ${errorText(e)}`);
    } finally {
      if (live.current) setBackingUp(false);
    }
  };

  const choose = async () => {
    if (!desktop) {
      fileInput.current?.click();
      return;
    }
    setBusy("choosing");
    try {
      const path = await invoke("choose_restore_backup");
      if (live.current && path !== null) setSource(path);
    } catch (e) {
      if (live.current) setStatus(`Restore error: Could not open the backup folder. ${errorText(e)}`);
    } finally {
      if (live.current) setBusy("none");
    }
  };
  const pickFile = (file: File | undefined) => {
    if (!file) return;
    setChosenFile(file);
    setSource(file.name);
  };

  const restoreNow = async () => {
    const path = source.trim();
    if (!path) {
      setStatus("Please enter the backup file path.");
      return;
    }
    setBusy("restoring");
    try {
      await restoreBackup(chosenFile && path === chosenFile.name ? { data: [...new Uint8Array(await chosenFile.arrayBuffer())] } : { srcPath: path });
      if (live.current) setStatus(RESTORED_TEXT);
    } catch (e) {
      if (live.current) setStatus(`Restore error: ${errorText(e)}`);
    } finally {
      if (live.current) setBusy("none");
    }
  };
  const restore = prompt.guard("restore_database", restoreNow);

  const working = busy !== "none";
  const aboutRestore = status.startsWith("Restore") || status.startsWith("Please");
  return (
    <section className="card hv-settings__card" data-testid="settings-card-database-backup">
      <h3 className="hv-settings__title">Database Backup</h3>
      <div>
        <button type="button" className="btn" disabled={backingUp} onClick={() => void createBackup()} data-testid="create-backup">
          {backingUp ? "Creating backup..." : "Create Backup"}
        </button>
      </div>
      {status && !aboutRestore && <BackupStatus status={status} />}
      {saved !== null && (
        <a className="btn" href={savedFileAddress(saved)} download={fileNameOf(saved)} data-testid="backup-download">
          Download backup
        </a>
      )}
      <hr className="hv-settings__rule" />
      <div className="hv-settings__sub" data-testid="restore-block">
        <h4 className="hv-settings__subtitle">Restore from Backup</h4>
        <p className="hv-data__warning">Warning: This will replace all current data. Make a backup first.</p>
        <label className="hv-data__field">
          <span>Backup file (choose a file or paste its path):</span>
          <input
            type="text"
            className="mono"
            spellCheck={false}
            placeholder={desktop ? "C:\\...\\quorvalinde_backup_2026-03-08_12-00-00.db" : BROWSER_PLACEHOLDER}
            value={source}
            onChange={(e) => setSource(e.target.value)}
            data-testid="restore-path"
          />
        </label>
        {!desktop && (
          <input
            ref={fileInput}
            type="file"
            accept=".db"
            hidden
            onChange={(e) => pickFile(e.target.files?.[0])}
            data-testid="restore-file"
          />
        )}
        <div className="hv-data__actions">
          <button type="button" className="btn" disabled={working} onClick={() => void choose()} data-testid="restore-choose">
            {busy === "choosing" ? "Opening…" : "Choose backup file…"}
          </button>
          <button
            type="button"
            className="btn btn-danger"
            disabled={working || source.trim() === ""}
            onClick={() => void restore()}
            data-testid="restore-button"
          >
            {busy === "restoring" ? "Restoring..." : "Restore"}
          </button>
        </div>
        {aboutRestore && <BackupStatus status={status} />}
      </div>
      <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
    </section>
  );
}

/** The card's result line, beside the control that produced it: red for an error, green otherwise. */
function BackupStatus({ status }: { status: string }) {
  const failed = status.startsWith("Backup error") || status.startsWith("Restore error");
  return (
    <p
      className={failed ? "hv-settings__message hv-settings__message--error" : "hv-settings__message hv-settings__message--ok"}
      role={failed ? "alert" : "status"}
      data-testid="backup-status"
    >
      {status}
    </p>
  );
}
