// The modal form for creating and editing records. A submission runs once at a time: the guard is
// taken on the click itself, before anything redraws, so a double click or a held Enter submits once.
// A required field left empty stops the submission and says so at the field. When onSubmit rejects,
// the dialog stays open with its fields, shows the back end's message inside itself and is enabled
// again; a caller that shows a failure its own way catches it inside onSubmit.
import { createContext, useContext, useRef, useState, type FormEvent, type ReactNode } from "react";
import { errorText } from "../../lib/bridge";
import { Backdrop } from "./Backdrop";

export interface FormDialogProps {
  title: ReactNode;
  onClose: () => void;
  onSubmit: () => unknown | Promise<unknown>;
  submitLabel?: string;
  loading?: boolean;
  children?: ReactNode;
  /** What stays in sight under the scrolling fields, above the buttons (a document's running totals). */
  footer?: ReactNode;
}

/** What a field inside a FormDialog learns from it: whether a submission was tried (so a required
 *  field left empty shows its message). */
const FormDialogContext = createContext({ tried: false });

export function useFormDialog() {
  return useContext(FormDialogContext);
}

/** The message of a required field left empty. */
export const requiredText = (label: string) => `${label} is required`;

/** The required fields of a form that are empty (blank counts as empty). */
function emptyRequired(form: HTMLFormElement): HTMLElement[] {
  return [...form.querySelectorAll<HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement>("input[required], select[required], textarea[required]")].filter(
    (el) => el.value.trim() === "",
  );
}

export function FormDialog({ title, onClose, onSubmit, submitLabel = "Save", loading = false, children, footer }: FormDialogProps) {
  const running = useRef(false);
  const formRef = useRef<HTMLFormElement>(null);
  const [submitting, setSubmitting] = useState(false);
  const [tried, setTried] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (running.current || loading) return;
    setTried(true);
    const missing = formRef.current ? emptyRequired(formRef.current) : [];
    if (missing.length > 0) {
      missing[0].focus();
      return;
    }
    running.current = true;
    setSubmitting(true);
    setError(null);
    try {
      await onSubmit();
    } catch (reason) {
      setError(errorText(reason));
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
        ref={formRef}
        className="card hv-dialog hv-dialog--form"
        role="dialog"
        aria-modal="true"
        aria-label={typeof title === "string" ? title : undefined}
        onSubmit={submit}
        noValidate
      >
        <h2 className="hv-dialog__title">{title}</h2>
        <FormDialogContext.Provider value={{ tried }}>
          <div className="hv-dialog__fields">{children}</div>
        </FormDialogContext.Provider>
        {footer && <div className="hv-dialog__footer">{footer}</div>}
        {error && (
          <div className="hv-dialog__error" role="alert" data-testid="dialog-error">
            {error}
          </div>
        )}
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
