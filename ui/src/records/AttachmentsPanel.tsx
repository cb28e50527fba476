// The files attached to one record: listed as soon as the panel is drawn (also while folded shut), attached
// through the desktop's file dialog in the window or the browser's file input in a browser, opened by a click
// on the name and deleted with "Del" after a question that names the file.
import { useCallback, useEffect, useRef, useState, type ChangeEvent } from "react";
import { errorText, inDesktopWindow, invoke } from "../lib/bridge";
import type { Attachment } from "../system/commands";
import { openAttachment } from "../lib/opening";
import type { RecordPanelProps } from "./NotesPanel";
import { useConfirmFirst } from "../kit/dialogs";
import "./panels.css";

/** The short type label of a media type. */
export function attachmentTypeLabel(mimeType: string): string {
  switch (mimeType) {
    case "application/pdf":
      return "PDF";
    case "image/png":
    case "image/jpeg":
    case "image/gif":
      return "IMG";
    case "application/acad":
      return "DWG";
    case "application/dxf":
      return "DXF";
    case "application/vnd.ms-excel":
    case "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet":
      return "XLS";
    case "text/csv":
      return "CSV";
    default:
      return "FILE";
  }
}

/** Bytes below 1024, kilobytes below 1024 × 1024, else megabytes, with one decimal. */
export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** One file to attach: a path the desktop's dialog gave, or a file the browser's input read. */
type Pick = { path: string } | { file: File };

function upload(entityType: string, entityId: string, pick: Pick): Promise<string> {
  if ("path" in pick) return invoke("upload_attachment", { entityType, entityId, sourcePath: pick.path });
  return pick.file.arrayBuffer().then((buffer) =>
    invoke("upload_attachment_data", {
      entityType,
      entityId,
      fileName: pick.file.name,
      data: Array.from(new Uint8Array(buffer)),
    }),
  );
}

export function AttachmentsPanel({ entityType, entityId }: RecordPanelProps) {
  const [rows, setRows] = useState<Attachment[]>([]);
  const [open, setOpen] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const latest = useRef(0);

  const list = useCallback(async () => {
    const request = ++latest.current;
    try {
      const answer = await invoke("list_attachments", { entityType, entityId });
      if (request === latest.current) setRows(answer);
    } catch (e) {
      if (request === latest.current) setMessage(errorText(e));
    }
  }, [entityType, entityId]);

  useEffect(() => {
    setRows([]);
    setMessage(null);
    void list();
  }, [list]);

  // Each file goes up on its own, one after another; a failure is shown and the rest still go up.
  const uploadAll = async (picks: Pick[]) => {
    if (picks.length === 0) return;
    setUploading(true);
    setMessage(null);
    for (const pick of picks) {
      try {
        await upload(entityType, entityId, pick);
      } catch (e) {
        setMessage(`Upload failed: ${errorText(e)}`);
      }
    }
    setUploading(false);
    await list();
  };

  const attach = async () => {
    if (!inDesktopWindow()) {
      fileInput.current?.click();
      return;
    }
    let paths: string[];
    try {
      paths = await invoke("pick_files");
    } catch (e) {
      setMessage(`File picker failed: ${errorText(e)}`);
      return;
    }
    await uploadAll(paths.map((path) => ({ path })));
  };

  const picked = (e: ChangeEvent<HTMLInputElement>) => {
    const files = [...(e.target.files ?? [])];
    e.target.value = "";
    void uploadAll(files.map((file) => ({ file })));
  };

  const openFile = async (row: Attachment) => {
    try {
      await openAttachment(row.file_path);
    } catch (e) {
      setMessage(errorText(e));
    }
  };

  const deletion = useConfirmFirst((row: Attachment) => ({
    title: "Delete attachment",
    subject: row.file_name,
    message: "The file is removed from this record.",
    confirmLabel: "Delete",
    run: async () => {
      await invoke("delete_attachment", { id: row.id });
      await list();
    },
  }));

  return (
    <section className="hv-panel" data-testid="attachments-panel" data-open={open ? "true" : "false"}>
      <div className="hv-panel__header" role="button" tabIndex={0} onClick={() => setOpen((o) => !o)}
        onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && (e.preventDefault(), setOpen((o) => !o))}>
        <span className="hv-panel__title">Attachments</span>
        {rows.length > 0 && <span className="hv-pill" data-testid="attachments-count">{rows.length}</span>}
        <span className="hv-panel__fold">{open ? "▾" : "▸"}</span>
      </div>
      {open && (
        <div className="hv-panel__body">
          <div className="hv-panel__add">
            <button type="button" className="btn" disabled={uploading} onClick={() => void attach()}>
              {uploading ? "Uploading..." : "+ Attach Files"}
            </button>
            <input ref={fileInput} type="file" multiple hidden data-testid="attach-input" onChange={picked} />
          </div>
          {message && <div className="hv-panel__error" role="alert">{message}</div>}
          {rows.length === 0 && <div className="hv-panel__muted">No attachments yet.</div>}
          <ul className="hv-panel__list">
            {rows.map((row) => (
              <li key={row.id} className="hv-attachment" data-testid="attachment-row">
                <span className="hv-attachment__type">{attachmentTypeLabel(row.mime_type)}</span>
                <button type="button" className="hv-linkbtn hv-attachment__name" title={row.file_path}
                  onClick={() => void openFile(row)}>
                  {row.file_name}
                </button>
                <span className="hv-attachment__size">{formatFileSize(row.file_size)}</span>
                <span className="hv-attachment__time">{row.created_at}</span>
                <button type="button" className="hv-linkbtn hv-linkbtn--danger" onClick={() => deletion.ask(row)}>
                  Del
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
      {deletion.dialog}
    </section>
  );
}
