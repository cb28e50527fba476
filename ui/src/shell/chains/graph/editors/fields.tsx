// The inputs the node editors are made of, in the page's one input style. A select always shows what is
// stored: a saved value that none of its choices holds stays listed under its own text (or the caller's
// wording), so opening an editor never silently changes a node.
import { useId, type ReactNode } from "react";
import type { Choice } from "./options";

export interface ChoiceGroup {
  label: string;
  choices: readonly Choice[];
}

export interface SelectInputProps {
  label: string;
  value: string;
  onChange(value: string): void;
  choices?: readonly Choice[];
  /** Grouped choices, shown after `choices`. */
  groups?: readonly ChoiceGroup[];
  /** The first entry, standing for no value (""). */
  placeholder?: string;
  /** How a stored value that no choice holds is shown. */
  unlisted?(value: string): string;
  testId?: string;
}

export function SelectInput({ label, value, onChange, choices = [], groups = [], placeholder, unlisted, testId }: SelectInputProps) {
  const id = useId();
  const known = value === "" || choices.some((c) => c.value === value) || groups.some((g) => g.choices.some((c) => c.value === value));
  return (
    <div className="hv-field cl-cfg__field">
      <label htmlFor={id} className="hv-field__label">
        {label}
      </label>
      <select id={id} className="hv-field__input" value={value} data-testid={testId} onChange={(e) => onChange(e.target.value)}>
        {placeholder !== undefined && <option value="">{placeholder}</option>}
        {!known && <option value={value}>{unlisted ? unlisted(value) : value}</option>}
        {choices.map((c) => (
          <option key={c.value} value={c.value} disabled={c.disabled}>
            {c.label}
          </option>
        ))}
        {groups.map((g) => (
          <optgroup key={g.label} label={g.label}>
            {g.choices.map((c) => (
              <option key={c.value} value={c.value} disabled={c.disabled}>
                {c.label}
              </option>
            ))}
          </optgroup>
        ))}
      </select>
    </div>
  );
}

export interface TextInputProps {
  label: string;
  value: string;
  onChange(value: string): void;
  onBlur?(): void;
  placeholder?: string;
  multiline?: boolean;
  inputMode?: "numeric" | "decimal";
}

export function TextInput({ label, value, onChange, onBlur, placeholder, multiline = false, inputMode }: TextInputProps) {
  const id = useId();
  return (
    <div className="hv-field cl-cfg__field">
      <label htmlFor={id} className="hv-field__label">
        {label}
      </label>
      {multiline ? (
        <textarea id={id} className="hv-field__input cl-cfg__text" value={value} placeholder={placeholder} rows={3} onChange={(e) => onChange(e.target.value)} onBlur={onBlur} />
      ) : (
        <input
          id={id}
          className="hv-field__input"
          type="text"
          value={value}
          placeholder={placeholder}
          inputMode={inputMode}
          onChange={(e) => onChange(e.target.value)}
          onBlur={onBlur}
        />
      )}
    </div>
  );
}

export const CUSTOM = "\u0000custom";

export interface PresetTextProps {
  label: string;
  value: string;
  onChange(value: string): void;
  presets: readonly Choice[];
  /** The label of the free-text field under the presets. */
  customLabel: string;
  placeholder?: string;
  multiline?: boolean;
}

/** One of a few preset values or a text of the user's own: the select shows the preset the value is, or
 *  "Custom"; the text field holds a value that is no preset. */
export function PresetText({ label, value, onChange, presets, customLabel, placeholder, multiline }: PresetTextProps) {
  const preset = presets.some((p) => p.value === value);
  return (
    <>
      <SelectInput
        label={label}
        value={preset ? value : CUSTOM}
        choices={[...presets, { value: CUSTOM, label: "Custom" }]}
        onChange={(v) => onChange(v === CUSTOM ? "" : v)}
      />
      <TextInput label={customLabel} value={preset ? "" : value} placeholder={placeholder} multiline={multiline} onChange={onChange} />
    </>
  );
}

/** The fixed text of a node type without settings. */
export function Explanation({ children }: { children: ReactNode }) {
  return <p className="cl-cfg__explain">{children}</p>;
}

/** A line under a field: a hint, or an error in the error colour. */
export function Note({ children, error = false, testId }: { children: ReactNode; error?: boolean; testId?: string }) {
  return (
    <p className={error ? "cl-cfg__note cl-cfg__note--error" : "cl-cfg__note"} role={error ? "alert" : undefined} data-testid={testId}>
      {children}
    </p>
  );
}

/** Keeps what a number can be typed with: digits, "." and "-". */
export const numberChars = (typed: string): string => typed.replace(/[^0-9.-]/g, "");

/** A number typed as text: other characters are dropped as they are typed, and a field left empty reads "0". */
export function NumberText({ label, value, onChange }: { label: string; value: string; onChange(value: string): void }) {
  return (
    <TextInput
      label={label}
      value={value}
      inputMode="decimal"
      onChange={(typed) => onChange(numberChars(typed))}
      onBlur={() => {
        if (value === "") onChange("0");
      }}
    />
  );
}
