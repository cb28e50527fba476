import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import type { Attachment } from "../system/commands";
import { AttachmentsPanel, attachmentTypeLabel, formatFileSize } from "./AttachmentsPanel";
import { NoteCountBadge, useNoteCounts } from "./NoteCountBadge";

// Drawing the first component can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;
let stored: Attachment[];

const row = (id: string, name: string, extra: Partial<Attachment> = {}): Attachment => ({
  id,
  entity_type: "vendor",
  entity_id: "v1",
  file_name: name,
  file_path: `/data/attachments/uuid_${name}`,
  file_size: 10,
  mime_type: "application/pdf",
  created_at: "2026-03-04 10:11:12",
  ...extra,
});

beforeEach(() => {
  stored = [];
  backend = installFakeBackend()
    .on("list_attachments", () => stored)
    .on("delete_attachment", (args) => {
      stored = stored.filter((r) => r.id !== args.id);
      return null;
    })
    .on("open_attachment", () => null);
});
afterEach(() => backend.uninstall());

const settle = () => act(async () => undefined);
const header = () => screen.getByText("Attachments").parentElement!;

async function openPanel() {
  render(<AttachmentsPanel entityType="vendor" entityId="v1" />);
  await settle();
  fireEvent.click(header());
}

describe("labels and sizes", () => {
  it.each([
    ["application/pdf", "PDF"], ["image/png", "IMG"], ["image/jpeg", "IMG"], ["image/gif", "IMG"],
    ["application/acad", "DWG"], ["application/dxf", "DXF"], ["application/vnd.ms-excel", "XLS"],
    ["application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "XLS"], ["text/csv", "CSV"],
    ["text/plain", "FILE"], ["application/octet-stream", "FILE"],
  ])("%s is %s", (mime, label) => expect(attachmentTypeLabel(mime)).toBe(label));

  it.each([
    [0, "0 B"], [1023, "1023 B"], [1024, "1.0 KB"], [1536, "1.5 KB"], [1024 * 1024 - 1, "1024.0 KB"],
    [1024 * 1024, "1.0 MB"], [5 * 1024 * 1024 + 104858, "5.1 MB"],
  ])("%d bytes read %s", (bytes, text) => expect(formatFileSize(bytes)).toBe(text));
});

describe("the attachments panel", () => {
  it("lists while folded, shows the count, and opens a file by its stored path", async () => {
    stored = [row("a1", "plan.pdf", { file_size: 2048 }), row("a2", "photo.png", { mime_type: "image/png" })];
    render(<AttachmentsPanel entityType="vendor" entityId="v1" />);
    await settle();
    expect(backend.calls[0]).toEqual({ cmd: "list_attachments", args: { entityType: "vendor", entityId: "v1" } });
    expect(screen.getByTestId("attachments-count").textContent).toBe("2");
    expect(screen.queryByText("+ Attach Files")).toBeNull();

    fireEvent.click(header());
    const [first, second] = screen.getAllByTestId("attachment-row");
    expect(first.textContent).toBe("PDFplan.pdf2.0 KB2026-03-04 10:11:12Del");
    expect(within(second).getByText("IMG")).toBeTruthy();
    fireEvent.click(within(first).getByText("plan.pdf"));
    await settle();
    expect(backend.calls.at(-1)).toEqual({ cmd: "open_attachment", args: { filePath: "/data/attachments/uuid_plan.pdf" } });

    backend.on("open_attachment", refuse("Failed to open file: the file lies outside the attachments folder"));
    fireEvent.click(within(first).getByText("plan.pdf"));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Failed to open file: the file lies outside the attachments folder");
  });

  it("uploads each picked path in turn, reading Uploading... meanwhile, and goes on after a failure", async () => {
    backend.on("pick_files", ["/home/u/a.pdf", "/home/u/b.pdf", "/home/u/c.pdf"]);
    const gate = deferred();
    const uploads: string[] = [];
    backend.on("upload_attachment", async (args) => {
      uploads.push(String(args.sourcePath));
      if (uploads.length === 1) await gate.promise;
      if (args.sourcePath === "/home/u/b.pdf") throw new Error("Select an existing file");
      stored = [row(`r${uploads.length}`, String(args.sourcePath).split("/").pop()!), ...stored];
      return stored[0].id;
    });
    await openPanel();
    expect(screen.getByText("No attachments yet.")).toBeTruthy();
    fireEvent.click(screen.getByText("+ Attach Files"));
    await settle();
    const button = screen.getByText("Uploading...") as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(uploads).toEqual(["/home/u/a.pdf"]);
    gate.resolve(null);
    await settle();
    expect(uploads).toEqual(["/home/u/a.pdf", "/home/u/b.pdf", "/home/u/c.pdf"]);
    expect(backend.calls.find((c) => c.cmd === "upload_attachment")!.args).toEqual({
      entityType: "vendor", entityId: "v1", sourcePath: "/home/u/a.pdf",
    });
    expect(screen.getByRole("alert").textContent).toBe("Upload failed: Select an existing file");
    expect(screen.getAllByTestId("attachment-row")).toHaveLength(2);
    expect((screen.getByText("+ Attach Files") as HTMLButtonElement).disabled).toBe(false);
  });

  it("uploads nothing and says nothing when the dialog is cancelled, and reports a failing picker", async () => {
    backend.on("pick_files", []);
    await openPanel();
    fireEvent.click(screen.getByText("+ Attach Files"));
    await settle();
    expect(backend.names()).not.toContain("upload_attachment");
    expect(screen.queryByRole("alert")).toBeNull();

    backend.on("pick_files", refuse("no display"));
    fireEvent.click(screen.getByText("+ Attach Files"));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("File picker failed: no display");
  });

  it("deletes after a question that names the file and lists again; a refused delete stays in the question and keeps the row", async () => {
    stored = [row("a1", "plan.pdf"), row("a2", "keep.pdf")];
    await openPanel();
    const ask = async (i: number) => {
      fireEvent.click(within(screen.getAllByTestId("attachment-row")[i]).getByText("Del"));
      return screen.getByRole("alertdialog");
    };
    fireEvent.click(within(await ask(0)).getByRole("button", { name: "Cancel" }));
    expect(backend.names()).not.toContain("delete_attachment");
    const question = await ask(0);
    expect(within(question).getByTestId("dialog-subject").textContent).toBe("plan.pdf");
    fireEvent.click(within(question).getByRole("button", { name: "Delete" }));
    await settle();
    expect(backend.calls.slice(-2)).toEqual([
      { cmd: "delete_attachment", args: { id: "a1" } },
      { cmd: "list_attachments", args: { entityType: "vendor", entityId: "v1" } },
    ]);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.getAllByTestId("attachment-row")).toHaveLength(1);

    backend.on("delete_attachment", refuse("Attachment not found"));
    fireEvent.click(within(await ask(0)).getByRole("button", { name: "Delete" }));
    await settle();
    expect(within(screen.getByRole("alertdialog")).getByTestId("dialog-error").textContent).toBe("Attachment not found");
    expect(screen.getAllByTestId("attachment-row")).toHaveLength(1);
  });
});

function Counts({ type }: { type: string }) {
  const counts = useNoteCounts(type);
  return (
    <ul>
      {["c1", "c2", "c3"].map((id) => (
        <li key={id} data-testid={`row-${id}`}>
          {id}
          <NoteCountBadge count={counts[id]} variant={type === "sales_order" ? "tag" : "pill"} />
        </li>
      ))}
    </ul>
  );
}

describe("note-count badges", () => {
  it("show only above 0, fetched once per list, as pills or as tags with N", async () => {
    backend.on("get_note_counts", { c1: 3, c3: 0 });
    const view = render(<Counts type="customer" />);
    await settle();
    expect(backend.calls).toEqual([{ cmd: "get_note_counts", args: { entityType: "customer" } }]);
    expect(screen.getByTestId("row-c1").textContent).toBe("c13");
    expect(screen.getByTestId("row-c2").textContent).toBe("c2");
    expect(screen.getByTestId("row-c3").textContent).toBe("c3");
    view.unmount();

    render(<Counts type="sales_order" />);
    await settle();
    expect(screen.getByTestId("row-c1").textContent).toBe("c13N");
  });

  it("stay empty when the counts cannot be read", async () => {
    backend.on("get_note_counts", refuse("no such table: notes"));
    render(<Counts type="invoice" />);
    await settle();
    expect(screen.queryByTestId("note-count")).toBeNull();
  });
});
