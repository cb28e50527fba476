// The notes of one record, at the foot of its detail view: folded shut at first, with the count in the header,
// a field to add a note, and pin, edit and delete on each note. Deleting asks first, naming the note, and
// a refused deletion is said in the question; other failing calls show nothing and the panel stays as it was.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import type { Note } from "../system/commands";
import { noteKey, useNoteStore } from "./noteStore";
import "./panels.css";
import { ActionIcon } from "../kit/icons";
import { useConfirmFirst } from "../kit/dialogs";

export interface RecordPanelProps {
  entityType: string;
  entityId: string;
}

/** The stored time up to its first "T" (a time stored without one is shown whole). */
export function panelNoteTime(createdAt: string): string {
  const t = createdAt.indexOf("T");
  return t < 0 ? createdAt : createdAt.slice(0, t);
}

const onEnter = (action: () => void) => (e: KeyboardEvent<HTMLInputElement>) => {
  if (e.key === "Enter") {
    e.preventDefault();
    action();
  }
};

function NoteRow({
  note,
  editing,
  onEdit,
  onDone,
  reload,
}: {
  note: Note;
  editing: boolean;
  onEdit: () => void;
  onDone: () => void;
  reload: () => Promise<void>;
}) {
  const { pinNote, deleteNote, updateNote } = useNoteStore.getState();
  const [draft, setDraft] = useState(note.note_text);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (editing) {
      setDraft(note.note_text);
      field.current?.focus();
    }
  }, [editing, note.note_text]);

  const run = async (action: () => Promise<void>, after?: () => void) => {
    try {
      await action();
    } catch {
      return;
    }
    after?.();
    await reload();
  };
  const deletion = useConfirmFirst(() => ({
    title: "Delete note",
    subject: note.note_text,
    message: "The note is removed from this record.",
    confirmLabel: "Delete",
    run: async () => {
      await deleteNote(note.id);
      await reload();
    },
  }));
  const save = () => {
    const text = draft.trim();
    if (!text) return;
    void run(() => updateNote(note.id, text), onDone);
  };

  return (
    <li className="hv-note" data-testid="note-row" data-note-id={note.id}>
      <div className="hv-note__meta">
        <span className="hv-note__stamp">
          {note.is_pinned && (
            <span className="hv-note__pin" title="Pinned" aria-label="Pinned" data-testid="note-pinned">
              <ActionIcon name="pin" size={12} />
            </span>
          )}
          {note.created_by !== "" && `${note.created_by} · `}
          {panelNoteTime(note.created_at)}
        </span>
        <span className="hv-note__actions">
          <button type="button" className="hv-linkbtn" title={note.is_pinned ? "Unpin" : "Pin"}
            onClick={() => void run(() => pinNote(note.id, !note.is_pinned))}>
            {note.is_pinned ? "Unpin" : "Pin"}
          </button>
          <button type="button" className="hv-linkbtn" onClick={onEdit}>
            Edit
          </button>
          <button type="button" className="hv-linkbtn hv-linkbtn--danger" onClick={() => deletion.ask(null)}>
            Del
          </button>
        </span>
      </div>
      {deletion.dialog}
      {editing ? (
        <div className="hv-note__edit">
          <input ref={field} className="hv-panel__input" value={draft} aria-label="Note text"
            onChange={(e) => setDraft(e.target.value)} onKeyDown={onEnter(save)} />
          <button type="button" className="btn btn-primary" onClick={save}>
            Save
          </button>
          <button type="button" className="btn" onClick={onDone}>
            Cancel
          </button>
        </div>
      ) : (
        <div className="hv-note__text">{note.note_text}</div>
      )}
    </li>
  );
}

export function NotesPanel({ entityType, entityId }: RecordPanelProps) {
  const key = noteKey(entityType, entityId);
  const notes = useNoteStore((s) => (s.loadedFor === key ? s.notes : EMPTY));
  const loading = useNoteStore((s) => s.loading);
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const [editingId, setEditingId] = useState<string | null>(null);

  const reload = () => useNoteStore.getState().fetchNotes(entityType, entityId);
  useEffect(() => {
    setEditingId(null);
    void useNoteStore.getState().fetchNotes(entityType, entityId);
  }, [entityType, entityId]);

  const add = async () => {
    const trimmed = text.trim();
    if (!trimmed) return;
    try {
      await useNoteStore.getState().createNote(entityType, entityId, trimmed, null);
    } catch {
      return;
    }
    setText("");
  };

  return (
    <section className="hv-panel" data-testid="notes-panel" data-open={open ? "true" : "false"}>
      <div className="hv-panel__header" role="button" tabIndex={0} onClick={() => setOpen((o) => !o)}
        onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && (e.preventDefault(), setOpen((o) => !o))}>
        <span className="hv-panel__title">Notes</span>
        {notes.length > 0 && <span className="hv-pill" data-testid="notes-count">{notes.length}</span>}
        <span className="hv-panel__fold">{open ? "▾" : "▸"}</span>
      </div>
      {open && (
        <div className="hv-panel__body">
          <div className="hv-panel__add">
            <input className="hv-panel__input" placeholder="Add a note..." value={text}
              onChange={(e) => setText(e.target.value)} onKeyDown={onEnter(() => void add())} />
            <button type="button" className="btn btn-primary" onClick={() => void add()}>
              Add
            </button>
          </div>
          {loading && <div className="hv-panel__muted">Loading...</div>}
          {!loading && notes.length === 0 && <div className="hv-panel__muted">No notes yet.</div>}
          <ul className="hv-panel__list">
            {notes.map((n) => (
              <NoteRow key={n.id} note={n} editing={editingId === n.id} reload={reload}
                onEdit={() => setEditingId(n.id)} onDone={() => setEditingId(null)} />
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}

const EMPTY: Note[] = [];
