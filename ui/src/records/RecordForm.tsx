// The create and edit dialogs of a record: labelled text inputs over one form of texts.
import { FormDialog, TextField } from "../kit/dialogs";

export interface FormFieldSpec<K extends string> {
  key: K;
  label: string;
  type?: string;
  placeholder?: string;
  required?: boolean;
}

export interface RecordFormDialogProps<K extends string> {
  title: string;
  submitLabel: string;
  fields: readonly FormFieldSpec<K>[];
  form: Record<K, string>;
  onChange(form: Record<K, string>): void;
  /** A rejection leaves the dialog open with its values. */
  onSubmit(): Promise<void>;
  onClose(): void;
}

export function RecordFormDialog<K extends string>({ title, submitLabel, fields, form, onChange, onSubmit, onClose }: RecordFormDialogProps<K>) {
  return (
    <FormDialog title={title} submitLabel={submitLabel} onClose={onClose} onSubmit={onSubmit}>
      {fields.map((f) => (
        <TextField
          key={f.key}
          label={f.label}
          type={f.type}
          placeholder={f.placeholder}
          required={f.required}
          value={form[f.key]}
          onChange={(v) => onChange({ ...form, [f.key]: v })}
        />
      ))}
    </FormDialog>
  );
}

/** A form with every field empty. */
export function emptyForm<K extends string>(fields: readonly FormFieldSpec<K>[]): Record<K, string> {
  return Object.fromEntries(fields.map((f) => [f.key, ""])) as Record<K, string>;
}
