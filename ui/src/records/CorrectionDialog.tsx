// The one dialog of every correction of posted stock and money (production reports, rework, receipt
// corrections, payment and credit reversals, refunds, return credits). A panel opens it with an action: a
// title, the command, the fixed arguments, the number fields and a description. The dialog asks for a reason,
// sends the command once per request key (the key is kept in browser storage until a reply succeeds, so a
// retry of the same call after a failure or a reload re-sends it) and runs one submission at a time.
import { useId, useState } from "react";
import { errorText } from "../lib/bridge";
import { invokeByNameWithRequestKey } from "../lib/requestKey";
import { FormDialog, TextField } from "../kit/dialogs";
import "./panels.css";
import type { CommandName } from "../lib/commands";

export interface CorrectionField {
  key: string;
  label: string;
  /** Where the field starts; 0 when not given. */
  initial?: number;
  max?: number;
}

export interface CorrectionAction {
  title: string;
  command: CommandName;
  /** The arguments that name what is corrected, such as `woId` or `lineId`. */
  args: Record<string, unknown>;
  fields?: CorrectionField[];
  description?: string;
}

export interface CorrectionDialogProps {
  action: CorrectionAction;
  onClose: () => void;
  /** Reloads what the opening panel shows, after a successful reply and before the dialog closes. */
  onDone: (result: unknown) => unknown | Promise<unknown>;
}

export const REASON_REQUIRED = "Enter a reason for the audit trail.";

function NumberField({ field, value, onChange, first }: { field: CorrectionField; value: string; onChange: (v: string) => void; first: boolean }) {
  const id = useId();
  return (
    <div className="hv-field">
      <label htmlFor={id} className="hv-field__label">
        {field.label}
      </label>
      <input id={id} className="hv-field__input" type="number" min={0} max={field.max} step="any" value={value} autoFocus={first}
        onChange={(e) => onChange(e.target.value)} />
    </div>
  );
}

export function CorrectionDialog({ action, onClose, onDone }: CorrectionDialogProps) {
  const fields = action.fields ?? [];
  const [values, setValues] = useState<Record<string, string>>(() =>
    Object.fromEntries(fields.map((f) => [f.key, String(f.initial ?? 0)])),
  );
  const [reason, setReason] = useState("");
  const [reasonError, setReasonError] = useState<string | undefined>();
  const [error, setError] = useState<string | null>(null);

  const submit = async () => {
    if (reason.trim() === "") {
      setReasonError(REASON_REQUIRED);
      return;
    }
    setReasonError(undefined);
    setError(null);
    // The reason goes as typed; the back end keeps it with what it writes.
    const args: Record<string, unknown> = { ...action.args, reason };
    for (const f of fields) args[f.key] = Number(values[f.key]);
    let result: unknown;
    try {
      result = await invokeByNameWithRequestKey(action.command, args);
    } catch (e) {
      setError(errorText(e));
      return;
    }
    // The correction is done and its key spent: close whatever the reload says, so it is not sent again.
    try {
      await onDone(result);
    } catch {
      // the panel shows its own failure to load
    }
    onClose();
  };

  return (
    <FormDialog title={action.title} submitLabel={action.title} onClose={onClose} onSubmit={submit}>
      {action.description && <p className="hv-dialog__message hv-correction__description">{action.description}</p>}
      {fields.map((f, i) => (
        <NumberField key={f.key} field={f} value={values[f.key]} first={i === 0}
          onChange={(v) => setValues((old) => ({ ...old, [f.key]: v }))} />
      ))}
      <TextField label="Reason" value={reason} onChange={setReason} error={reasonError} />
      {error && (
        <div className="hv-panel__error" role="alert" data-testid="correction-error">
          {error}
        </div>
      )}
    </FormDialog>
  );
}
