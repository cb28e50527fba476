// The labelled text input that forms place inside a FormDialog.
import { useId } from "react";

export interface TextFieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  type?: string;
  placeholder?: string;
  required?: boolean;
  error?: string;
}

export function TextField({ label, value, onChange, type = "text", placeholder, required = false, error }: TextFieldProps) {
  const id = useId();
  const errorId = `${id}-error`;
  return (
    <div className="hv-field">
      <label htmlFor={id} className="hv-field__label">
        {label}
        {required && <span className="hv-field__required"> *</span>}
      </label>
      <input
        id={id}
        className={error ? "hv-field__input hv-field__input--error" : "hv-field__input"}
        type={type}
        value={value}
        placeholder={placeholder}
        required={required}
        aria-invalid={error ? true : undefined}
        aria-describedby={error ? errorId : undefined}
        onChange={(e) => onChange(e.target.value)}
      />
      {error && (
        <div id={errorId} className="hv-field__error">
          {error}
        </div>
      )}
    </div>
  );
}
