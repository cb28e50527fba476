// A yes-or-no question before an action that cannot be undone. The caller shows and removes it.
// `subject` names the record the action touches, on a line of its own above the message. When
// onConfirm returns a promise the dialog waits for it: a rejection is shown inside the dialog and the
// question stays; the caller closes it on success. A destructive question, or one whose action cannot be
// taken back, starts on Cancel, so Enter at once never does it.
import { useRef, useState, type ReactNode } from "react";
import { errorText } from "../../lib/bridge";
import { Backdrop } from "./Backdrop";

export interface ConfirmDialogProps {
  title: ReactNode;
  message: ReactNode;
  subject?: ReactNode;
  onConfirm: () => unknown | Promise<unknown>;
  onCancel: () => void;
  confirmLabel?: string;
  destructive?: boolean;
  /** The action cannot be taken back, though it is no danger to show in red (completing, posting). */
  irreversible?: boolean;
}

export function ConfirmDialog({ title, message, subject, onConfirm, onCancel, confirmLabel = "Confirm", destructive = false, irreversible = false }: ConfirmDialogProps) {
  const startOnCancel = destructive || irreversible;
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const confirm = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      await onConfirm();
    } catch (reason) {
      setError(errorText(reason));
    } finally {
      running.current = false;
      setBusy(false);
    }
  };
  const cancel = () => {
    if (!running.current) onCancel();
  };

  return (
    <Backdrop onDismiss={cancel}>
      <div className="card hv-dialog hv-dialog--confirm" role="alertdialog" aria-modal="true" aria-label={typeof title === "string" ? title : undefined}>
        <h2 className="hv-dialog__title">{title}</h2>
        {subject !== undefined && subject !== null && subject !== "" && (
          <div className="hv-dialog__subject" data-testid="dialog-subject">
            {subject}
          </div>
        )}
        <div className="hv-dialog__message">{message}</div>
        {error && (
          <div className="hv-dialog__error" role="alert" data-testid="dialog-error">
            {error}
          </div>
        )}
        <div className="hv-dialog__actions">
          <button type="button" className="btn" onClick={cancel} data-autofocus={startOnCancel || undefined}>
            Cancel
          </button>
          <button type="button" className={destructive ? "btn btn-danger" : "btn btn-primary"} disabled={busy} onClick={() => void confirm()} data-autofocus={startOnCancel ? undefined : true}>
            {confirmLabel}
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
