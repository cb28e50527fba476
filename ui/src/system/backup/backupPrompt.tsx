// The question "Back up before continuing?" that a screen puts in front of a risky action. A screen
// calls useBackupPrompt once, wraps each risky operation with `guard(actionId, operation)` and renders
// <BackupPromptDialog {...prompt.dialogProps} /> once:
//
//   const prompt = useBackupPrompt();
//   const receive = prompt.guard("receive_native_po", () => invoke("receive_native_po", {...}));
//   ...
//   <button onClick={() => void receive()}>Receive</button>
//   <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
//
// When the action is not among the chosen trigger actions the operation runs at once; otherwise the
// prompt asks first. A failed backup never lets the action run by itself: the prompt stays open with
// the error, and the user cancels or skips the backup. Like every dialog it starts on its first button,
// keeps Tab inside, cancels on Escape and hands focus back to the control that asked.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText, invoke } from "../../lib/bridge";
import { Backdrop } from "../../kit/dialogs";
import { triggerActionLabel, useBackupConfigStore } from "../backupConfigStore";
import "../../shell/settings/settings.css";

export type BackupDecision = "cancel" | "skip_and_continue" | "backup_and_continue";

export interface GuardState {
  open: boolean;
  actionId: string | null;
  resolve: ((decision: BackupDecision) => void) | null;
}

const CLOSED: GuardState = { open: false, actionId: null, resolve: null };

/** How long the saved file's name shows before the action goes on. */
export const SAVED_NOTICE_MS = 1200;

export function useBackupPrompt() {
  const [guardState, setGuardState] = useState<GuardState>(CLOSED);
  const stateRef = useRef(guardState);
  stateRef.current = guardState;

  const guard = useCallback(
    <T,>(actionId: string, operation: () => Promise<T> | T) =>
      async (): Promise<T | undefined> => {
        if (!useBackupConfigStore.getState().hasTrigger(actionId)) return await operation();
        const decision = await new Promise<BackupDecision>((resolve) => setGuardState({ open: true, actionId, resolve }));
        if (decision === "cancel") return undefined;
        return await operation();
      },
    [],
  );

  const onDecision = useCallback((decision: BackupDecision) => {
    const resolve = stateRef.current.resolve;
    stateRef.current = CLOSED;
    setGuardState(CLOSED);
    resolve?.(decision);
  }, []);

  const actionLabel = guardState.open && guardState.actionId !== null ? triggerActionLabel(guardState.actionId) : "";
  return { guard, guardState, actionLabel, onDecision };
}

/** The last component of a path, split at slashes and backslashes. */
export function fileNameOf(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? path;
}

export interface BackupPromptDialogProps {
  open: boolean;
  actionLabel: string;
  onDecision: (decision: BackupDecision) => void;
}

type Phase = { kind: "asking" } | { kind: "backing-up" } | { kind: "saved"; file: string } | { kind: "failed"; message: string };

export function BackupPromptDialog(props: BackupPromptDialogProps) {
  // A fresh inner dialog each time the prompt opens, so no state of an earlier question remains.
  return props.open ? <PromptBox {...props} /> : null;
}

function PromptBox({ actionLabel, onDecision }: BackupPromptDialogProps) {
  const [phase, setPhase] = useState<Phase>({ kind: "asking" });
  const busy = phase.kind === "backing-up" || phase.kind === "saved";
  // A prompt whose screen goes away never resumes its action.
  const mounted = useRef(true);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      clearTimeout(timer.current);
    };
  }, []);

  const backUp = async () => {
    setPhase({ kind: "backing-up" });
    try {
      const path = await invoke("backup_auto", { label: "pre_action" });
      if (!mounted.current) return;
      setPhase({ kind: "saved", file: fileNameOf(path) });
      timer.current = setTimeout(() => onDecision("backup_and_continue"), SAVED_NOTICE_MS);
    } catch (e) {
      if (mounted.current) setPhase({ kind: "failed", message: errorText(e) });
    }
  };

  // Escape and a click beside the box cancel, except while the backup runs.
  const cancel = () => {
    if (!busy) onDecision("cancel");
  };

  return (
    <Backdrop className="hv-backup-prompt" testId="backup-prompt" onDismiss={cancel}>
      <div className="card hv-backup-prompt__box" role="alertdialog" aria-modal="true" aria-label="Back up before continuing?">
        <h2 className="hv-dialog__title">Back up before continuing?</h2>
        <p className="hv-dialog__message">
          You've enabled backup prompts for: <b>{actionLabel}</b>
        </p>
        {phase.kind === "backing-up" && <p className="hv-backup-prompt__status">Backing up...</p>}
        {phase.kind === "saved" && <p className="hv-backup-prompt__status hv-backup-prompt__status--ok">Saved: {phase.file}</p>}
        {phase.kind === "failed" && (
          <p className="hv-backup-prompt__status hv-backup-prompt__status--error" role="alert">
            Backup failed: {phase.message}
          </p>
        )}
        <div className="hv-dialog__actions">
          <button type="button" className="btn" disabled={busy} onClick={() => onDecision("cancel")}>
            Cancel
          </button>
          <button type="button" className="btn" disabled={busy} onClick={() => onDecision("skip_and_continue")}>
            Skip & Continue
          </button>
          {phase.kind !== "failed" && (
            <button type="button" className="btn btn-primary" disabled={busy} onClick={() => void backUp()}>
              {busy ? "Backing up..." : "Backup & Continue"}
            </button>
          )}
        </div>
      </div>
    </Backdrop>
  );
}
