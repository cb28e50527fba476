import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Note } from "../system/commands";
import { useNoteStore } from "./noteStore";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { NotesPanel } from "./NotesPanel";

// Drawing the first component can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
let stored: Note[];

const note = (id: string, text: string, extra: Partial<Note> = {}): Note => ({
  id,
  entity_type: "customer",
  entity_id: "c1",
  note_text: text,
  created_by: "",
  is_pinned: false,
  created_at: "2026-03-04 10:11:12",
  updated_at: "2026-03-04 10:11:12",
  ...extra,
});

beforeEach(() => {
  useNoteStore.setState(useNoteStore.getInitialState(), true);
  stored = [];
  backend = installFakeBackend()
    .on("list_notes", () => stored)
    .on("create_note", (args) => {
      const input = args.input as { note_text: string };
      stored = [note(`n${stored.length + 1}`, input.note_text), ...stored];
      return { id: stored[0].id };
    })
    .on("pin_note", () => null)
    .on("delete_note", () => null)
    .on("update_note", () => null);
});
afterEach(() => backend.uninstall());

const settle = () => act(async () => undefined);
const header = () => screen.getByText("Notes").parentElement!;
const rows = () => screen.queryAllByTestId("note-row");

async function openPanel(type = "customer", id = "c1") {
  const view = render(<NotesPanel entityType={type} entityId={id} />);
  await settle();
  fireEvent.click(header());
  return view;
}

describe("the notes panel", () => {
  it("loads when drawn, starts folded with the count in the header, and unfolds on a click", async () => {
    stored = [note("n1", "first"), note("n2", "second")];
    render(<NotesPanel entityType="customer" entityId="c1" />);
    await settle();
    expect(backend.calls[0]).toEqual({ cmd: "list_notes", args: { entityType: "customer", entityId: "c1" } });
    expect(screen.getByTestId("notes-count").textContent).toBe("2");
    expect(header().textContent).toContain("▸");
    expect(screen.queryByPlaceholderText("Add a note...")).toBeNull();
    fireEvent.click(header());
    expect(header().textContent).toContain("▾");
    expect(rows()).toHaveLength(2);
  });

  it("adds the trimmed text with no author, empties the field, and ignores a text of spaces", async () => {
    await openPanel();
    expect(screen.getByText("No notes yet.")).toBeTruthy();
    const field = screen.getByPlaceholderText("Add a note...") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.click(screen.getByText("Add"));
    await settle();
    expect(backend.names()).not.toContain("create_note");

    fireEvent.change(field, { target: { value: "  call back Tuesday  " } });
    fireEvent.keyDown(field, { key: "Enter" });
    await settle();
    const create = backend.calls.find((c) => c.cmd === "create_note")!;
    expect(create.args).toEqual({
      input: { entity_type: "customer", entity_id: "c1", note_text: "call back Tuesday", created_by: null },
    });
    expect(field.value).toBe("");
    expect(rows()).toHaveLength(1);
    expect(screen.getByTestId("notes-count").textContent).toBe("1");
  });

  it("keeps the typed text when the create fails, and shows nothing", async () => {
    backend.on("create_note", refuse("database is locked"));
    await openPanel();
    const field = screen.getByPlaceholderText("Add a note...") as HTMLInputElement;
    fireEvent.change(field, { target: { value: "keep me" } });
    fireEvent.click(screen.getByText("Add"));
    await settle();
    expect(field.value).toBe("keep me");
    expect(screen.queryByText(/database is locked/)).toBeNull();
  });

  it("shows pin, author and the stored date and time, and pins, unpins and deletes with a reload", async () => {
    stored = [
      note("n1", "line one\nline two", { is_pinned: true, created_by: "Ann", created_at: "2026-03-04T10:11:12+00:00" }),
      note("n2", "plain"),
    ];
    await openPanel();
    const [pinned, plain] = rows();
    expect(within(pinned).getByTitle("Pinned")).toBeTruthy();
    expect(pinned.querySelector(".hv-note__stamp")!.textContent).toBe("Ann · 2026-03-04");
    expect(within(pinned).getByLabelText("Pinned").querySelector("svg")).toBeTruthy();
    expect(plain.querySelector(".hv-note__stamp")!.textContent).toBe("2026-03-04 10:11:12");
    expect(pinned.querySelector(".hv-note__text")!.textContent).toBe("line one\nline two");

    const before = backend.calls.length;
    fireEvent.click(within(pinned).getByText("Unpin"));
    await settle();
    fireEvent.click(within(plain).getByTitle("Pin"));
    await settle();
    fireEvent.click(within(plain).getByText("Del"));
    const question = screen.getByRole("alertdialog");
    expect(within(question).getByTestId("dialog-subject").textContent).toBe("plain");
    fireEvent.click(within(question).getByRole("button", { name: "Delete" }));
    await settle();
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(backend.calls.slice(before)).toEqual([
      { cmd: "pin_note", args: { id: "n1", pinned: false } },
      { cmd: "list_notes", args: { entityType: "customer", entityId: "c1" } },
      { cmd: "pin_note", args: { id: "n2", pinned: true } },
      { cmd: "list_notes", args: { entityType: "customer", entityId: "c1" } },
      { cmd: "delete_note", args: { id: "n2" } },
      { cmd: "list_notes", args: { entityType: "customer", entityId: "c1" } },
    ]);
  });

  it("edits one note at a time: Save sends the trimmed text, spaces keep the editor open, Cancel changes nothing", async () => {
    stored = [note("n1", "old text"), note("n2", "other")];
    await openPanel();
    fireEvent.click(within(rows()[0]).getByText("Edit"));
    const editor = screen.getByLabelText("Note text") as HTMLInputElement;
    expect(editor.value).toBe("old text");
    expect(document.activeElement).toBe(editor);

    fireEvent.click(within(rows()[1]).getByText("Edit"));
    expect(screen.getAllByLabelText("Note text")).toHaveLength(1);
    fireEvent.click(screen.getByText("Cancel"));
    expect(screen.queryByLabelText("Note text")).toBeNull();
    expect(backend.names()).not.toContain("update_note");

    fireEvent.click(within(rows()[0]).getByText("Edit"));
    const field = screen.getByLabelText("Note text");
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.click(screen.getByText("Save"));
    await settle();
    expect(backend.names()).not.toContain("update_note");
    expect(screen.getByLabelText("Note text")).toBeTruthy();

    fireEvent.change(field, { target: { value: " new text " } });
    fireEvent.keyDown(field, { key: "Enter" });
    await settle();
    expect(backend.calls.find((c) => c.cmd === "update_note")!.args).toEqual({ input: { id: "n1", note_text: "new text" } });
    expect(screen.queryByLabelText("Note text")).toBeNull();
    expect(backend.names().at(-1)).toBe("list_notes");
  });

  it("never shows another record's notes, also when an older answer arrives last", async () => {
    const slow = deferred<Note[]>();
    backend.on("list_notes", (args) => (args.entityId === "c1" ? slow.promise : [note("v1", "vendor note", { entity_id: "v9" })]));
    const view = render(<NotesPanel entityType="customer" entityId="c1" />);
    await settle();
    view.rerender(<NotesPanel entityType="vendor" entityId="v9" />);
    await settle();
    slow.resolve([note("n1", "customer note")]);
    await settle();
    fireEvent.click(header());
    expect(rows().map((r) => r.textContent)).toEqual([expect.stringContaining("vendor note")]);
  });
});
