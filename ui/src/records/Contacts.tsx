// The contacts of a customer or vendor: the form that adds one and how a contact's name reads.
import { useState } from "react";
import { errorText } from "../lib/bridge";
import { FormDialog, TextField } from "../kit/dialogs";
import { Checkbox } from "./RecordList";

export type ContactText = "first_name" | "last_name" | "title" | "email" | "phone";
export type ContactForm = Record<ContactText, string> & { is_primary: boolean };

export const EMPTY_CONTACT: ContactForm = { first_name: "", last_name: "", title: "", email: "", phone: "", is_primary: false };

/** The names of a contact, a contact form or a contact's input. */
export interface ContactNames {
  first_name?: string | null;
  last_name?: string | null;
}

/** First and last name joined by a blank. */
export function contactName(c: ContactNames): string {
  return [c.first_name, c.last_name].filter((p) => typeof p === "string" && p !== "").join(" ");
}

export interface ContactDialogProps {
  title: string;
  submitLabel: string;
  /** The inputs in the order the screen shows them; the first is the first name. */
  fields: readonly { key: ContactText; label: string; type?: string }[];
  /** Rejects with the text to show; resolves when the contact was added. */
  onSubmit(form: ContactForm): Promise<void>;
  onClose(): void;
}

/** The add-contact form; a refusal is shown inside it as "Error: {message}". */
export function ContactDialog({ title, submitLabel, fields, onSubmit, onClose }: ContactDialogProps) {
  const [form, setForm] = useState<ContactForm>(EMPTY_CONTACT);
  const [error, setError] = useState<string | null>(null);
  const submit = async () => {
    setError(null);
    try {
      await onSubmit(form);
    } catch (e) {
      setError(`Error: ${errorText(e)}`);
    }
  };
  return (
    <FormDialog title={title} submitLabel={submitLabel} onClose={onClose} onSubmit={submit}>
      {fields.map((f, i) => (
        <TextField key={f.key} label={f.label} type={f.type} required={i === 0} value={form[f.key]} onChange={(v) => setForm({ ...form, [f.key]: v })} />
      ))}
      <Checkbox label="Primary contact" checked={form.is_primary} onChange={(v) => setForm({ ...form, is_primary: v })} />
      {error && (
        <div className="rec-error" role="alert">
          {error}
        </div>
      )}
    </FormDialog>
  );
}
