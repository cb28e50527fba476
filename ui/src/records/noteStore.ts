// The notes of the record whose notes panel loaded last, and the note operations the panel uses. The list
// belongs to one record (its type and id are kept with it), so a panel never shows another record's notes,
// and an answer that arrives after a newer load was asked for is dropped.
import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import type { Note } from "../system/commands";

export interface NoteState {
  notes: Note[];
  /** The record the list belongs to: "type\u0000id", or null before the first load. */
  loadedFor: string | null;
  loading: boolean;
  error: string | null;
  fetchNotes(entityType: string, entityId: string): Promise<void>;
  createNote(entityType: string, entityId: string, text: string, author?: string | null): Promise<string>;
  updateNote(id: string, text: string): Promise<void>;
  deleteNote(id: string): Promise<void>;
  pinNote(id: string, pinned: boolean): Promise<void>;
}

export const noteKey = (entityType: string, entityId: string) => `${entityType}\u0000${entityId}`;

let latestRequest = 0;

export const useNoteStore = create<NoteState>()((set, get) => ({
  notes: [],
  loadedFor: null,
  loading: false,
  error: null,
  fetchNotes: async (entityType, entityId) => {
    const request = ++latestRequest;
    set({ loading: true });
    try {
      const notes = await invoke("list_notes", { entityType, entityId });
      if (request !== latestRequest) return;
      set({ notes, loadedFor: noteKey(entityType, entityId), loading: false, error: null });
    } catch (e) {
      if (request !== latestRequest) return;
      set({ loading: false, error: errorText(e) });
    }
  },
  createNote: async (entityType, entityId, text, author = null) => {
    const answer = await invoke("create_note", {
      input: { entity_type: entityType, entity_id: entityId, note_text: text, created_by: author ?? null },
    });
    await get().fetchNotes(entityType, entityId);
    return answer.id;
  },
  updateNote: async (id, text) => {
    await invoke("update_note", { input: { id, note_text: text } });
  },
  deleteNote: async (id) => {
    await invoke("delete_note", { id });
  },
  pinNote: async (id, pinned) => {
    await invoke("pin_note", { id, pinned });
  },
}));
