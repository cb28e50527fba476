// The labelled input that forms place inside a FormDialog. A required field left empty says so under
// itself once a submission was tried; an error from the caller is shown the same way. A `multiline` field
// (an address) is a text area of two lines, so the lines it holds are shown as lines.
import { useId, type ChangeEvent } from "react";
import { requiredText, useFormDialog } from "./FormDialog";

export interface TextFieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  type?: string;
  placeholder?: string;
  required?: boolean;
  error?: string;
  multiline?: boolean;
}

export function TextField({ label, value, onChange, type = "text", placeholder, required = false, error, multiline = false }: TextFieldProps) {
  const id = useId();
  const errorId = `${id}-error`;
  const { tried } = useFormDialog();
  const shown = error ?? (required && tried && value.trim() === "" ? requiredText(label) : undefined);
  const field = {
    id,
    className: shown ? "hv-field__input hv-field__input--error" : "hv-field__input",
    value,
    placeholder,
    required,
    "aria-invalid": shown ? true : undefined,
    "aria-describedby": shown ? errorId : undefined,
    onChange: (e: ChangeEvent<HTMLInputElement | HTMLTextAreaElement>) => onChange(e.target.value),
  };
  return (
    <div className="hv-field">
      <label htmlFor={id} className="hv-field__label">
        {label}
        {required && <span className="hv-field__required"> *</span>}
      </label>
      {multiline ? <textarea {...field} rows={2} /> : <input {...field} type={type} />}
      {shown && (
        <div id={errorId} className="hv-field__error">
          {shown}
        </div>
      )}
    </div>
  );
}
