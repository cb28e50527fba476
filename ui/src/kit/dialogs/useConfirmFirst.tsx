// The question before a destructive action on one record: `ask(record)` shows it, naming the record; it
// closes on Cancel, or once the action has succeeded, while a refusal stays in it beside its button.
//
//   const deletion = useConfirmFirst((note: Note) => ({
//     title: "Delete note", subject: note.note_text, message: "…", confirmLabel: "Delete", run: () => deleteNote(note.id),
//   }));
//   <button onClick={() => deletion.ask(note)}>Del</button>
//   {deletion.dialog}
import { useState, type ReactNode } from "react";
import { ConfirmDialog } from "./ConfirmDialog";

export interface Confirmation {
  title: string;
  /** The record as the user knows it: its number and name, a file name, a note's text. */
  subject: ReactNode;
  message: ReactNode;
  confirmLabel: string;
  /** The action; a rejection is shown in the question. */
  run: () => unknown | Promise<unknown>;
}

export function useConfirmFirst<T>(question: (record: T) => Confirmation) {
  const [asking, setAsking] = useState<{ record: T } | null>(null);
  const close = () => setAsking(null);
  let dialog: ReactNode = null;
  if (asking) {
    const { run, ...shown } = question(asking.record);
    dialog = (
      <ConfirmDialog
        {...shown}
        destructive
        onConfirm={async () => {
          await run();
          close();
        }}
        onCancel={close}
      />
    );
  }
  return { ask: (record: T) => setAsking({ record }), dialog };
}
