// The newest notes of all records, with a search that the back end runs and a filter by record type that
// works on the loaded list. A note's record label opens that record's view. Failing calls show nothing: the
// previous list stays.
import { useEffect, useMemo, useRef, useState, type FormEvent } from "react";
import { invoke } from "../../lib/bridge";
import type { RecentNote } from "../../system/commands";
import { useErpStore } from "../../stores/erpStore";
import type { ViewId } from "../../lib/views";
import "./notes.css";

export const RECENT_NOTES_LIMIT = 500;

interface EntityKind {
  label: string;
  colour: string;
  view?: ViewId;
}

const KINDS: Record<string, EntityKind> = {
  customer: { label: "Customer", colour: "var(--hv-kind-blue)", view: "customers" },
  vendor: { label: "Vendor", colour: "var(--hv-kind-purple)", view: "vendors" },
  part: { label: "Part", colour: "var(--hv-kind-green)", view: "parts" },
  sales_order: { label: "Sales Order", colour: "var(--hv-kind-orange)", view: "sales_orders" },
  invoice: { label: "Invoice", colour: "var(--hv-kind-yellow)", view: "invoices" },
  native_po: { label: "Purchase Order", colour: "var(--hv-kind-red)", view: "purchasing" },
};
const MUTED = "var(--hv-c-muted-text)";

/** The label, colour and view of a record type; another type is its own label, grey, and opens nothing. */
export function entityKind(entityType: string): EntityKind {
  return Object.prototype.hasOwnProperty.call(KINDS, entityType) ? KINDS[entityType] : { label: entityType, colour: MUTED };
}

/** The date of a stored time: up to its first space, then up to its first "T". */
export function noteDate(createdAt: string): string {
  return createdAt.split(" ")[0].split("T")[0];
}

/** The record types of the loaded notes with their counts, most notes first (ties in order of appearance). */
export function typeCounts(notes: RecentNote[]): [string, number][] {
  const counts = new Map<string, number>();
  for (const n of notes) counts.set(n.entity_type, (counts.get(n.entity_type) ?? 0) + 1);
  return [...counts.entries()].sort((a, b) => b[1] - a[1]);
}

const tint = (colour: string) => `color-mix(in srgb, ${colour} 12%, transparent)`;

function NoteCard({ note }: { note: RecentNote }) {
  const kind = entityKind(note.entity_type);
  const label = note.entity_label || note.entity_id;
  const view = kind.view;
  return (
    <li className="hv-notecard" data-testid="recent-note" data-note-id={note.id}>
      <span className="hv-notecard__kind" style={{ color: kind.colour, background: tint(kind.colour) }}>
        {kind.label}
      </span>
      <div className="hv-notecard__main">
        <div className="hv-notecard__line">
          {view ? (
            <button type="button" className="hv-notecard__record"
              onClick={() => useErpStore.getState().navigateToEntity(view, note.entity_id)}>
              {label}
            </button>
          ) : (
            <span className="hv-notecard__record hv-notecard__record--plain">{label}</span>
          )}
          <span className="hv-notecard__when">
            {note.created_by !== "" && `${note.created_by} · `}
            {noteDate(note.created_at)}
          </span>
        </div>
        <div className="hv-notecard__text">{note.note_text}</div>
      </div>
    </li>
  );
}

export function NotesScreen() {
  const [notes, setNotes] = useState<RecentNote[]>([]);
  const [loading, setLoading] = useState(false);
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState<string | null>(null);
  const latest = useRef(0);

  const load = async (text: string) => {
    const request = ++latest.current;
    setLoading(true);
    const trimmed = text.trim();
    try {
      const answer = await invoke("list_recent_notes", {
        limit: RECENT_NOTES_LIMIT,
        search: trimmed === "" ? null : trimmed,
      });
      if (request === latest.current) setNotes(answer);
    } catch {
      // The previous list stays.
    }
    if (request === latest.current) setLoading(false);
  };

  useEffect(() => {
    void load("");
  }, []);

  const submit = (e: FormEvent) => {
    e.preventDefault();
    void load(search);
  };

  const chips = useMemo(() => typeCounts(notes), [notes]);
  const shown = filter === null ? notes : notes.filter((n) => n.entity_type === filter);

  return (
    <div className="card hv-notes" data-testid="notes-screen">
      <div className="hv-notes__header">
        <span className="hv-notes__title">Notes</span>
        <span className="hv-notes__total" data-testid="notes-total">{`${shown.length} notes`}</span>
      </div>
      <form className="hv-notes__search" onSubmit={submit}>
        <input className="hv-panel__input" placeholder="Search notes..." value={search}
          onChange={(e) => setSearch(e.target.value)} />
        <button type="submit" className="btn">
          Search
        </button>
      </form>
      <div className="hv-notes__chips" role="group" aria-label="Record type">
        <button type="button" className="hv-chip" data-active={filter === null ? "true" : "false"}
          data-testid="chip-all" style={chipStyle(filter === null, MUTED)} onClick={() => setFilter(null)}>
          All <span className="hv-chip__count">({notes.length})</span>
        </button>
        {chips.map(([type, count]) => {
          const kind = entityKind(type);
          const active = filter === type;
          return (
            <button key={type} type="button" className="hv-chip" data-active={active ? "true" : "false"}
              data-testid={`chip-${type}`} style={chipStyle(active, kind.colour)} onClick={() => setFilter(type)}>
              {kind.label} <span className="hv-chip__count">({count})</span>
            </button>
          );
        })}
      </div>
      {loading && <div className="hv-panel__muted">Loading...</div>}
      {!loading && shown.length === 0 && (
        <div className="hv-notes__empty" data-testid="notes-empty">
          {search !== "" ? `No notes matching "${search}"` : "No notes yet."}
        </div>
      )}
      <ul className="hv-notes__list">
        {shown.map((n) => (
          <NoteCard key={n.id} note={n} />
        ))}
      </ul>
    </div>
  );
}

function chipStyle(active: boolean, colour: string) {
  return active ? { borderColor: colour, color: colour, background: tint(colour) } : undefined;
}
