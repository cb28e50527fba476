// The "Import Data" card of the settings view: customers, vendors or parts from a CSV file. Picking a file
// reads it (with its progress shown for a large one) and previews its first rows as the back end's own CSV
// reader reads them (preview_csv_import), so quoted commas, line breaks in quotes, a byte-order mark and CR/LF
// show as the import will take them, and lists every row the import will skip and every value it will leave
// empty, with its line, in the import's own words; "Import" sends the whole
// text to the import command of the chosen kind, behind the before-action backup prompt ("import_csv"), and
// shows how many rows were imported, which were refused and which values were left empty. While a long import
// runs, the back end's "csv-import-progress" events (rows read so far) fill a progress bar against the preview's
// count of rows. A failed call reports on the data message line.
import { useEffect, useRef, useState } from "react";
import { errorText, invoke, listen } from "../../lib/bridge";
import type { CsvImportResult, CsvPreview, CsvPreviewNote } from "../../master_data/commands";
import { downloadText } from "../dashboard/profiles";
import { BackupPromptDialog, useBackupPrompt } from "../../system/backup/backupPrompt";
import { useSettingsMessage } from "../../kit/settingsMessage";
import { useHoldsUnsavedInput } from "../../kit/unsavedInput";
import "./dataExchange.css";

export type ImportKind = "customers" | "vendors" | "parts";

export const IMPORT_KINDS: readonly { kind: ImportKind; label: string; header: string }[] = [
  { kind: "customers", label: "Customers", header: "name,email,phone,address,terms,credit_limit" },
  { kind: "vendors", label: "Vendors", header: "name,email,phone,address,terms,lead_time_days" },
  { kind: "parts", label: "Parts", header: "description,category,uom,avg_cost,list_price,qoh,reorder_point" },
];

const IMPORT_COMMANDS = {
  customers: "import_customers_csv",
  vendors: "import_vendors_csv",
  parts: "import_parts_csv",
} as const satisfies Record<ImportKind, string>;

/** How many of the refusal messages the summary lists. */
export const SHOWN_ERRORS = 10;

/** How many data rows the preview shows under the header. */
export const PREVIEW_ROWS = 5;

/** The line under the preview that counts the file's data rows. */
export function rowCountText(count: number): string {
  return `${count} data ${count === 1 ? "row" : "rows"} in the file`;
}

/** A note of the preview as the card lists it: the import's message and the line its row starts on. */
export function noteText(note: CsvPreviewNote): string {
  return `${note.message} (line ${note.line})`;
}

/** The first `SHOWN_ERRORS` messages, then "...and N more". */
function MessageList({ messages, testId }: { messages: string[]; testId: string }) {
  if (messages.length === 0) return null;
  const hidden = messages.length - SHOWN_ERRORS;
  return (
    <ul className="hv-exchange__errors" data-testid={testId}>
      {messages.slice(0, SHOWN_ERRORS).map((e, i) => (
        <li key={i}>{e}</li>
      ))}
      {hidden > 0 && <li>...and {hidden} more</li>}
    </ul>
  );
}

/** What the import will do with the file's bad rows and values: every one, with its line. */
function PreviewNotes({ title, notes, testId }: { title: string; notes: CsvPreviewNote[]; testId: string }) {
  if (notes.length === 0) return null;
  return (
    <div className="hv-exchange__notes" data-testid={testId}>
      <p className="hv-exchange__skipped">
        {title} ({notes.length}):
      </p>
      <ul className="hv-exchange__errors">
        {notes.map((n, i) => (
          <li key={i}>{noteText(n)}</li>
        ))}
      </ul>
    </div>
  );
}

type Loaded = { name: string; text: string };
type Reading = { name: string; percent: number | null };

export function ImportDataCard() {
  const prompt = useBackupPrompt();
  const report = useSettingsMessage("data");
  const [kind, setKind] = useState<ImportKind>("customers");
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [reading, setReading] = useState<Reading | null>(null);
  const [importing, setImporting] = useState(false);
  // Data rows the running import has read, as its last progress event said.
  const [importedRows, setImportedRows] = useState(0);
  // The import's answer, with the values its preview said the rows are created without.
  const [result, setResult] = useState<(CsvImportResult & { leftOut: string[] }) | null>(null);
  const [preview, setPreview] = useState<CsvPreview | null>(null);
  // The file whose preview is awaited: an answer for any earlier file is dropped.
  const previewFor = useRef(0);
  // A loaded file is the user's work in progress: nothing automatic takes the screen while it is here.
  useHoldsUnsavedInput(loaded !== null);
  const fileInput = useRef<HTMLInputElement>(null);
  const fileReader = useRef<FileReader | null>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      fileReader.current?.abort();
    };
  }, []);

  const forgetFile = () => {
    fileReader.current?.abort();
    fileReader.current = null;
    previewFor.current += 1;
    setReading(null);
    setLoaded(null);
    setPreview(null);
    if (fileInput.current) fileInput.current.value = "";
  };

  const chooseKind = (next: ImportKind) => {
    setKind(next);
    forgetFile();
    setResult(null);
  };

  const showPreview = async (text: string) => {
    const asked = ++previewFor.current;
    try {
      const answer = await invoke("preview_csv_import", { csvData: text, kind });
      if (live.current && previewFor.current === asked) setPreview(answer);
    } catch (e) {
      if (live.current && previewFor.current === asked) report(`Preview error: ${errorText(e)}`);
    }
  };

  const pick = (file: File | undefined) => {
    fileReader.current?.abort();
    previewFor.current += 1;
    setLoaded(null);
    setPreview(null);
    setResult(null);
    if (!file) {
      setReading(null);
      return;
    }
    const reader = new FileReader();
    fileReader.current = reader;
    setReading({ name: file.name, percent: 0 });
    reader.onprogress = (e) => {
      if (fileReader.current === reader && live.current)
        setReading({ name: file.name, percent: e.lengthComputable && e.total > 0 ? Math.floor((e.loaded / e.total) * 100) : null });
    };
    reader.onload = () => {
      if (fileReader.current !== reader || !live.current) return;
      fileReader.current = null;
      setReading(null);
      const text = String(reader.result ?? "");
      setLoaded({ name: file.name, text });
      void showPreview(text);
    };
    reader.onerror = () => {
      if (fileReader.current !== reader || !live.current) return;
      fileReader.current = null;
      setReading(null);
      report(`Import error: ${reader.error?.message ?? "the file could not be read"}`);
    };
    reader.readAsText(file);
  };

  const runImport = async () => {
    if (!loaded) return;
    const command = IMPORT_COMMANDS[kind];
    report("");
    setImporting(true);
    setImportedRows(0);
    const unlisten = await listen<{ rows: number }>("csv-import-progress", ({ payload }) => {
      if (live.current && typeof payload?.rows === "number") setImportedRows(payload.rows);
    });
    try {
      const answer = await invoke(command, { csvData: loaded.text });
      if (!live.current) return;
      setResult({ ...answer, leftOut: preview?.left_out.map((note) => note.message) ?? [] });
      forgetFile();
    } catch (e) {
      if (live.current) report(`Import error: ${errorText(e)}`);
    } finally {
      unlisten();
      if (live.current) setImporting(false);
    }
  };
  const startImport = prompt.guard("import_csv", runImport);

  const template = IMPORT_KINDS.find((k) => k.kind === kind)!;
  const shown = preview ? preview.rows.slice(0, PREVIEW_ROWS) : [];
  const width = Math.max(1, preview?.header.length ?? 0, ...shown.map((r) => r.cells.length));

  return (
    <section className="card hv-settings__card" data-testid="settings-card-import-data">
      <h3 className="hv-settings__title">Import Data</h3>
      <div className="hv-exchange__controls">
        <label className="hv-data__field">
          <span>Entity Type</span>
          <select value={kind} disabled={importing} onChange={(e) => chooseKind(e.target.value as ImportKind)} data-testid="import-kind">
            {IMPORT_KINDS.map((k) => (
              <option key={k.kind} value={k.kind}>
                {k.label}
              </option>
            ))}
          </select>
        </label>
        <label className="hv-data__field">
          <span>CSV File</span>
          <input
            ref={fileInput}
            type="file"
            accept=".csv"
            disabled={importing}
            onChange={(e) => pick(e.target.files?.[0])}
            data-testid="import-file"
          />
        </label>
      </div>
      <div className="hv-data__actions">
        <button
          type="button"
          className="btn"
          onClick={() => downloadText(`${kind}_template.csv`, `${template.header}\n`, "text/csv")}
          data-testid="import-template"
        >
          Download Template
        </button>
        <button
          type="button"
          className="btn btn-primary"
          disabled={!loaded || importing}
          onClick={() => void startImport()}
          data-testid="import-run"
        >
          {importing ? "Importing..." : "Import"}
        </button>
      </div>
      {importing && importedRows > 0 && preview && (
        <div className="hv-exchange__reading" role="status" data-testid="import-progress">
          <progress max={preview.row_count} value={importedRows} aria-label="Importing the file" />
        </div>
      )}
      {reading && (
        <div className="hv-exchange__reading" role="status" data-testid="import-reading">
          <span>
            Reading {reading.name}
            {reading.percent !== null ? ` (${reading.percent}%)` : ""}…
          </span>
          <progress max={100} value={reading.percent ?? undefined} aria-label="Reading the file" />
        </div>
      )}
      {preview && preview.error && (
        <p className="hv-exchange__refused" role="alert" data-testid="import-preview-error">
          {preview.error}
        </p>
      )}
      {preview && !preview.error && preview.header.length + shown.length > 0 && (
        <div className="hv-exchange__preview" data-testid="import-preview">
          <p className="hv-settings__hint">Preview (first {Math.min(1 + shown.length, 5)} rows):</p>
          <div className="hv-exchange__scroll">
            <table className="hv-exchange__table">
              <tbody>
                <tr className="hv-exchange__head">
                  {preview.header.map((cell, c) => (
                    <td key={c}>{cell === "" ? "—" : cell}</td>
                  ))}
                </tr>
                {shown.map((r) =>
                  r.error ? (
                    <tr key={r.row} className="hv-exchange__refused">
                      <td colSpan={width}>{`Row ${r.row}: ${r.error}`}</td>
                    </tr>
                  ) : (
                    <tr key={r.row}>
                      {r.cells.map((cell, c) => (
                        <td key={c}>{cell === "" ? "—" : cell}</td>
                      ))}
                    </tr>
                  ),
                )}
              </tbody>
            </table>
          </div>
          <div className="hv-settings__hint" data-testid="import-row-count">
            {rowCountText(preview.row_count)}
          </div>
          <PreviewNotes title="Rows the import will skip" notes={preview.refused} testId="import-preview-refused" />
          <PreviewNotes title="Values the import will leave empty" notes={preview.left_out} testId="import-preview-left-out" />
        </div>
      )}
      {result && (
        <div className="hv-exchange__result" role="status" data-testid="import-result">
          <p className="hv-exchange__imported">Imported: {result.imported}</p>
          {result.skipped > 0 && <p className="hv-exchange__skipped">Skipped: {result.skipped}</p>}
          <MessageList messages={result.errors} testId="import-errors" />
          {result.leftOut.length > 0 && <p className="hv-exchange__skipped">Left empty: {result.leftOut.length}</p>}
          <MessageList messages={result.leftOut} testId="import-left-out" />
        </div>
      )}
      <BackupPromptDialog open={prompt.guardState.open} actionLabel={prompt.actionLabel} onDecision={prompt.onDecision} />
    </section>
  );
}
