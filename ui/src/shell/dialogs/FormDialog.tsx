// The modal form for creating and editing records. A submission runs once at a time: the guard is
// taken on the click itself, before anything redraws, so a double click submits once. After a failed
// onSubmit the dialog stays open with its fields and enabled again.
import { useRef, useState, type FormEvent, type ReactNode } from "react";
import { Backdrop } from "./Backdrop";

export interface FormDialogProps {
  title: ReactNode;
  onClose: () => void;
  onSubmit: () => unknown | Promise<unknown>;
  submitLabel?: string;
  loading?: boolean;
  children?: ReactNode;
}

export function FormDialog({ title, onClose, onSubmit, submitLabel = "Save", loading = false, children }: FormDialogProps) {
  const running = useRef(false);
  const [submitting, setSubmitting] = useState(false);

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (running.current || loading) return;
    running.current = true;
    setSubmitting(true);
    try {
      await onSubmit();
    } catch {
      // Showing the failure is the caller's business, inside its onSubmit; here it only ends the submission.
    } finally {
      running.current = false;
      setSubmitting(false);
    }
  };
  const close = () => {
    if (!running.current) onClose();
  };
  const busy = loading || submitting;

  return (
    <Backdrop onDismiss={close}>
      <form
        className="card hv-dialog hv-dialog--form"
        role="dialog"
        aria-modal="true"
        aria-label={typeof title === "string" ? title : undefined}
        onSubmit={submit}
        noValidate
      >
        <h2 className="hv-dialog__title">{title}</h2>
        <div className="hv-dialog__fields">{children}</div>
        <div className="hv-dialog__actions">
          <button type="button" className="btn" onClick={close}>
            Cancel
          </button>
          <button type="submit" className="btn btn-primary" disabled={busy}>
            {busy ? "Saving..." : submitLabel}
          </button>
        </div>
      </form>
    </Backdrop>
  );
}
