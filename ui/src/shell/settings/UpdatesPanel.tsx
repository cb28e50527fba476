// The settings' updates card: check for a newer version, download and install it, restart into it.
// Updates are looked for only when the user asks here.
import { useEffect, useRef, useState } from "react";
import { checkForUpdate, getVersion, relaunch, type Update } from "../../lib/updater";
import { updateErrorMessage } from "./updateErrors";

export type UpdateState =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "up-to-date"; checkedAt: string }
  | { kind: "available"; update: Update }
  | { kind: "downloading"; progress: number }
  | { kind: "ready" }
  | { kind: "error"; message: string };

export const CHECK_TIMEOUT_MS = 15_000;

/** The date as the card shows it: cut at its first space. */
function shortDate(date: string): string {
  const space = date.indexOf(" ");
  return space >= 0 ? date.slice(0, space) : date;
}

export function UpdatesPanel() {
  const [state, setState] = useState<UpdateState>({ kind: "idle" });
  const [version, setVersion] = useState<string | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    getVersion().then(
      (v) => mounted.current && setVersion(v),
      () => undefined, // the strip keeps "—"
    );
    return () => {
      mounted.current = false;
    };
  }, []);

  const set = (next: UpdateState) => {
    if (mounted.current) setState(next);
  };

  const check = async () => {
    set({ kind: "checking" });
    try {
      const update = await checkForUpdate({ timeout: CHECK_TIMEOUT_MS });
      set(update ? { kind: "available", update } : { kind: "up-to-date", checkedAt: new Date().toLocaleTimeString() });
    } catch (e) {
      set({ kind: "error", message: updateErrorMessage(e) });
    }
  };

  const install = async (update: Update) => {
    set({ kind: "downloading", progress: 0 });
    let total = 0;
    let downloaded = 0;
    try {
      await update.downloadAndInstall((event) => {
        if (event.event === "Started") {
          total = event.data.contentLength ?? 0;
        } else if (event.event === "Progress") {
          downloaded += event.data.chunkLength;
          set({ kind: "downloading", progress: total > 0 ? downloaded / total : 0 });
        } else if (event.event === "Finished") {
          set({ kind: "ready" });
        }
      });
      await relaunch();
    } catch (e) {
      set({ kind: "error", message: updateErrorMessage(e) });
    }
  };

  return (
    <div className="card hv-updates" data-testid="updates-panel">
      <div className="card-header">Updates</div>
      <p style={{ margin: "0 0 12px", color: "var(--text-secondary)" }}>
        Check for new versions of Quorvalinde. Downloads are verified before installation.
      </p>
      <div
        data-testid="updates-current"
        style={{
          display: "flex",
          justifyContent: "space-between",
          fontFamily: "var(--hv-font-mono)",
          fontSize: 11,
          textTransform: "uppercase",
          letterSpacing: "var(--hv-tr-label)",
          color: "var(--hv-c-muted-text)",
          padding: "6px 0",
          borderTop: "1px solid var(--border-primary)",
          borderBottom: "1px solid var(--border-primary)",
          marginBottom: 12,
        }}
      >
        <span>
          Current <span data-testid="updates-version">v{version ?? "—"}</span>
        </span>
        <span>HV-QUOR-001</span>
      </div>
      <UpdateBody state={state} onCheck={check} onInstall={install} />
    </div>
  );
}

function UpdateBody({
  state,
  onCheck,
  onInstall,
}: {
  state: UpdateState;
  onCheck: () => void;
  onInstall: (update: Update) => void;
}) {
  switch (state.kind) {
    case "idle":
      return (
        <button type="button" className="btn" onClick={onCheck}>
          Check for updates
        </button>
      );
    case "checking":
      return (
        <button type="button" className="btn" disabled>
          Checking…
        </button>
      );
    case "up-to-date":
      return (
        <div style={{ display: "flex", alignItems: "center", gap: 12 }}>
          <button type="button" className="btn" onClick={onCheck}>
            Check again
          </button>
          <span style={{ color: "var(--hv-c-ok-text)" }} data-testid="updates-status">
            No updates available · checked {state.checkedAt}
          </span>
        </div>
      );
    case "available": {
      const { update } = state;
      return (
        <div
          data-testid="updates-available"
          style={{
            border: "1.5px solid var(--hv-c-accent)",
            background: "color-mix(in srgb, var(--hv-c-accent) 6%, transparent)",
            padding: 12,
          }}
        >
          <div style={{ fontWeight: 600 }}>Update available</div>
          <div style={{ fontFamily: "var(--hv-font-display)", fontSize: 22, fontWeight: 700 }}>v{update.version}</div>
          {update.date ? (
            <div data-testid="updates-date" style={{ color: "var(--hv-c-muted-text)", fontSize: 12 }}>
              {shortDate(update.date)}
            </div>
          ) : null}
          {update.body ? (
            <pre
              data-testid="updates-notes"
              style={{
                whiteSpace: "pre-wrap",
                maxHeight: 180,
                overflowY: "auto",
                margin: "8px 0",
                fontFamily: "var(--hv-font-mono)",
                fontSize: 12,
              }}
            >
              {update.body}
            </pre>
          ) : null}
          <button type="button" className="btn btn-primary" onClick={() => onInstall(update)}>
            Download &amp; install
          </button>
        </div>
      );
    }
    case "downloading": {
      const percent = Math.round(state.progress * 100);
      return (
        <div>
          <div data-testid="updates-status">Downloading · {percent}%</div>
          <div style={{ height: 4, background: "var(--bg-tertiary)", marginTop: 6 }}>
            <div
              data-testid="updates-bar"
              style={{
                height: 4,
                width: `${percent}%`,
                background: "var(--hv-c-accent-fill)",
                transition: "width 120ms",
              }}
            />
          </div>
        </div>
      );
    }
    case "ready":
      return (
        <div data-testid="updates-status" style={{ color: "var(--hv-c-ok-text)" }}>
          Installed · restarting…
        </div>
      );
    case "error":
      return (
        <div
          data-testid="updates-error"
          style={{
            border: "1.5px solid var(--hv-c-err)",
            background: "color-mix(in srgb, var(--hv-c-err) 10%, transparent)",
            padding: 12,
          }}
        >
          <div style={{ fontWeight: 600 }}>Update unavailable</div>
          <div style={{ margin: "4px 0 8px" }}>{state.message}</div>
          <button type="button" className="btn" style={{ minHeight: 24, padding: "4px 10px" }} onClick={onCheck}>
            Retry
          </button>
        </div>
      );
  }
}
