// The labelled list that forms place inside a FormDialog, styled as the text inputs. A required list left
// on its empty first entry says so under itself once a submission was tried.
import { useId, type ReactNode } from "react";
import { requiredText, useFormDialog } from "./FormDialog";

export interface SelectFieldProps {
  label: string;
  value: string;
  onChange: (value: string) => void;
  required?: boolean;
  /** The list's own id, where a page links to it; else one of its own. */
  id?: string;
  /** The <option> elements. */
  children: ReactNode;
}

export function SelectField({ label, value, onChange, required = false, id: givenId, children }: SelectFieldProps) {
  const ownId = useId();
  const id = givenId ?? ownId;
  const errorId = `${id}-error`;
  const { tried } = useFormDialog();
  const shown = required && tried && value === "" ? requiredText(label) : undefined;
  return (
    <div className="hv-field">
      <label htmlFor={id} className="hv-field__label">
        {label}
        {required && <span className="hv-field__required"> *</span>}
      </label>
      <select
        id={id}
        className={shown ? "hv-field__input hv-field__input--error" : "hv-field__input"}
        value={value}
        required={required}
        aria-invalid={shown ? true : undefined}
        aria-describedby={shown ? errorId : undefined}
        onChange={(e) => onChange(e.target.value)}
      >
        {children}
      </select>
      {shown && (
        <div id={errorId} className="hv-field__error">
          {shown}
        </div>
      )}
    </div>
  );
}
