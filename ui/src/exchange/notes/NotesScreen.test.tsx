import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useErpStore } from "../../stores/erpStore";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import type { RecentNote } from "../../system/commands";
import { noteDate, NotesScreen } from "./NotesScreen";

// Drawing the first component can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;

const recent = (id: string, type: string, extra: Partial<RecentNote> = {}): RecentNote => ({
  id,
  entity_type: type,
  entity_id: `${type}-id`,
  entity_label: `${type} label`,
  note_text: `note ${id}`,
  created_by: "",
  created_at: "2026-03-04 10:11:12",
  ...extra,
});

const LOADED = [
  recent("1", "vendor"),
  recent("2", "customer", { entity_label: "", entity_id: "gone-customer" }),
  recent("3", "vendor", { created_by: "Ann" }),
  recent("4", "vendor_bill", { entity_label: "vb-77", entity_id: "vb-77" }),
  recent("5", "customer"),
  recent("6", "vendor"),
];

beforeEach(() => {
  useErpStore.setState({ currentView: "notes", selectedEntityId: null });
  backend = installFakeBackend().on("list_recent_notes", LOADED);
});
afterEach(() => backend.uninstall());

const settle = () => act(async () => undefined);
const cards = () => screen.queryAllByTestId("recent-note");
const chipTexts = () => [...document.querySelectorAll(".hv-chip")].map((c) => c.textContent);

describe("the notes screen", () => {
  it("loads the newest 500 when it opens, with chips by count and the shown number in the header", async () => {
    render(<NotesScreen />);
    await settle();
    expect(backend.calls).toEqual([{ cmd: "list_recent_notes", args: { limit: 500, search: null } }]);
    expect(cards()).toHaveLength(6);
    expect(screen.getByTestId("notes-total").textContent).toBe("6 notes");
    expect(chipTexts()).toEqual(["All (6)", "Vendor (3)", "Customer (2)", "vendor_bill (1)"]);
    expect(screen.getByTestId("chip-all").dataset.active).toBe("true");

    fireEvent.click(screen.getByTestId("chip-customer"));
    expect(cards()).toHaveLength(2);
    expect(screen.getByTestId("notes-total").textContent).toBe("2 notes");
    expect(screen.getByTestId("chip-customer").dataset.active).toBe("true");
    expect(backend.calls).toHaveLength(1);
  });

  it("shows label or id, author and date, opens known records and leaves other types plain", async () => {
    render(<NotesScreen />);
    await settle();
    const [vendor, gone, authored, bill] = cards();
    expect(within(vendor).getByText("Vendor")).toBeTruthy();
    expect(vendor.querySelector(".hv-notecard__when")!.textContent).toBe("2026-03-04");
    expect(authored.querySelector(".hv-notecard__when")!.textContent).toBe("Ann · 2026-03-04");

    fireEvent.click(within(gone).getByText("gone-customer"));
    expect(useErpStore.getState()).toMatchObject({ currentView: "customers", selectedEntityId: "gone-customer" });

    expect(within(bill).getByText("vendor_bill")).toBeTruthy();
    expect(within(bill).getByText("vb-77").tagName).toBe("SPAN");
  });

  it.each([
    ["2026-03-04 10:11:12", "2026-03-04"],
    ["2026-03-04T10:11:12.5+00:00", "2026-03-04"],
    ["", ""],
  ])("dates %s as %s", (stored, shown) => expect(noteDate(stored)).toBe(shown));

  it("searches only on submit, with the trimmed text, and quotes the field in the empty message", async () => {
    render(<NotesScreen />);
    await settle();
    const field = screen.getByPlaceholderText("Search notes...");
    backend.on("list_recent_notes", []);
    fireEvent.change(field, { target: { value: "  bolt 50%  " } });
    await settle();
    expect(backend.calls).toHaveLength(1);
    fireEvent.click(screen.getByText("Search"));
    await settle();
    expect(backend.calls[1].args).toEqual({ limit: 500, search: "bolt 50%" });
    fireEvent.change(field, { target: { value: "edited" } });
    expect(screen.getByTestId("notes-empty").textContent).toBe('No notes matching "edited"');

    fireEvent.change(field, { target: { value: "" } });
    fireEvent.submit(field.closest("form")!);
    await settle();
    expect(backend.calls[2].args).toEqual({ limit: 500, search: null });
    expect(screen.getByTestId("notes-empty").textContent).toBe("No notes yet.");
  });

  it("shows Loading... while it loads and keeps the list when a load fails", async () => {
    render(<NotesScreen />);
    await settle();
    const slow = deferred();
    backend.on("list_recent_notes", () => slow.promise);
    fireEvent.click(screen.getByText("Search"));
    await settle();
    expect(screen.getByText("Loading...")).toBeTruthy();
    slow.resolve(refuseValue("database is locked"));
    await settle();
    backend.on("list_recent_notes", refuse("database is locked"));
    fireEvent.click(screen.getByText("Search"));
    await settle();
    expect(screen.queryByText("Loading...")).toBeNull();
    expect(cards()).toHaveLength(6);
    expect(screen.queryByText(/database is locked/)).toBeNull();
  });
});

// A refusal delivered through a deferred answer.
function refuseValue(message: string) {
  return refuse(message)({});
}
