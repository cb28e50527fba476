import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useBackupConfigStore } from "../../system/backupConfigStore";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import * as profiles from "../dashboard/profiles";
import { EXPORT_KEYS, ExportDataCard, exportCommand, exportLabel } from "./ExportDataCard";
import { ImportDataCard, rowCountText } from "./ImportDataCard";
import { SettingsMessageLine, SettingsMessageProvider } from "../../kit/settingsMessage";

// Rendering can take seconds on a busy machine; these tests time nothing.
vi.setConfig({ testTimeout: 30_000 });

/** A stand-in for the back end's preview: one record a line, split at commas (the real reader is tested in
 *  the back end; these tests are about what the card does with its answer). */
function fakePreview({ csvData }: { csvData: string }) {
  const [header = "", ...lines] = csvData.split("\n").filter((l) => l !== "");
  return {
    header: header.split(","),
    rows: lines.slice(0, 5).map((l, i) => ({ row: i + 2, line: i + 2, cells: l.split(",") })),
    row_count: lines.length,
    refused: [],
    left_out: [],
  };
}

let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend();
  backend.on("preview_csv_import", fakePreview);
  localStorage.clear();
  useBackupConfigStore.setState({ triggerActions: ["restore_database"] });
});
afterEach(() => {
  backend.uninstall();
  vi.restoreAllMocks();
});

const flush = () => act(async () => undefined);

function renderCards() {
  return render(
    <SettingsMessageProvider>
      <SettingsMessageLine line="data" />
      <ImportDataCard />
      <ExportDataCard />
    </SettingsMessageProvider>,
  );
}

async function pickFile(text: string, name = "rows.csv") {
  const file = new File([text], name, { type: "text/csv" });
  fireEvent.change(screen.getByTestId("import-file"), { target: { files: [file] } });
  await waitFor(() => expect(screen.queryByTestId("import-reading")).toBeNull());
}

const importButton = () => screen.getByTestId("import-run") as HTMLButtonElement;
const dataLine = () => screen.queryByTestId("settings-message-data");

describe("the import preview", () => {
  const previewCells = () =>
    [...screen.getByTestId("import-preview").querySelectorAll("tr")].map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent));

  it("shows the back end's reading of the file: the header in bold, at most five rows, empty cells as a dash", async () => {
    renderCards();
    await pickFile("name,email\nAcme,\n");
    await screen.findByTestId("import-preview");
    expect(backend.calls).toEqual([{ cmd: "preview_csv_import", args: { csvData: "name,email\nAcme,\n", kind: "customers" } }]);
    const preview = screen.getByTestId("import-preview");
    expect(preview.querySelector("p")!.textContent).toBe("Preview (first 2 rows):");
    expect(preview.querySelectorAll("tr")[0].className).toBe("hv-exchange__head");
    expect(previewCells()).toEqual([["name", "email"], ["Acme", "—"]]);
    expect(screen.getByTestId("import-row-count").textContent).toBe("1 data row in the file");

    await pickFile("h\n1\n2\n3\n4\n5\n6\n7\n");
    await waitFor(() => expect(screen.getByTestId("import-row-count").textContent).toBe("7 data rows in the file"));
    expect(screen.getByTestId("import-preview").querySelector("p")!.textContent).toBe("Preview (first 5 rows):");
    expect(screen.getByTestId("import-preview").querySelectorAll("tr")).toHaveLength(6);
  });

  it("keeps quoted commas and line breaks in their cell, and names a record the import will refuse", async () => {
    backend.on("preview_csv_import", {
      header: ["name", "address", "terms"],
      rows: [
        { row: 2, line: 2, cells: ["Forge Co", "12 Forge Rd, Dayton, OH", "Net 30"] },
        { row: 3, line: 3, cells: ["Two Line", "1 Main St\nSuite 2"] },
        { row: 4, line: 5, cells: [], error: "the quote opened on line 5 is never closed" },
      ],
      row_count: 3,
      refused: [{ row: 4, line: 5, message: "Row 4: the quote opened on line 5 is never closed" }],
      left_out: [],
    });
    renderCards();
    await pickFile('name,address,terms\n"Forge Co","12 Forge Rd, Dayton, OH",Net 30\n');
    await screen.findByTestId("import-preview");
    expect(previewCells()).toEqual([
      ["name", "address", "terms"],
      ["Forge Co", "12 Forge Rd, Dayton, OH", "Net 30"],
      ["Two Line", "1 Main St\nSuite 2"],
      ["Row 4: the quote opened on line 5 is never closed"],
    ]);
    const refused = screen.getByTestId("import-preview").querySelector(".hv-exchange__refused td") as HTMLTableCellElement;
    expect(refused.colSpan).toBe(3);
  });

  it("shows a file the header refuses instead of a table, and a failed preview on the data line", async () => {
    backend.on("preview_csv_import", { header: [], rows: [], row_count: 0, refused: [], left_out: [], error: "Row 1: the quote opened on line 1 is never closed" });
    renderCards();
    await pickFile('"name\nA\n');
    expect((await screen.findByTestId("import-preview-error")).textContent).toBe("Row 1: the quote opened on line 1 is never closed");
    expect(screen.queryByTestId("import-preview")).toBeNull();

    backend.on("preview_csv_import", refuse("database is locked"));
    await pickFile("name\nA\n");
    await waitFor(() => expect(dataLine()!.textContent).toBe("Preview error: database is locked"));
    expect(screen.queryByTestId("import-preview-error")).toBeNull();
    // The text is loaded all the same: the import itself reports what it reads.
    expect(importButton().disabled).toBe(false);
  });

  it("drops the answer for a file that was replaced while it was read", async () => {
    const answers: ((v: unknown) => void)[] = [];
    backend.on("preview_csv_import", () => new Promise((resolve) => answers.push(resolve)));
    renderCards();
    await pickFile("old\n1\n");
    await pickFile("new\n1\n");
    await waitFor(() => expect(answers).toHaveLength(2));
    await act(async () => answers[1](fakePreview({ csvData: "new\n1\n" })));
    await act(async () => answers[0](fakePreview({ csvData: "old\n1\n" })));
    expect(previewCells()[0]).toEqual(["new"]);
  });

  it("counts rows in words", () => {
    expect([0, 1, 2].map(rowCountText)).toEqual(["0 data rows in the file", "1 data row in the file", "2 data rows in the file"]);
  });
});

describe("Import Data", () => {
  it("is off until a file is read, sends its whole text to the chosen kind and sums up the result", async () => {
    const errors = Array.from({ length: 12 }, (_, i) => `Row ${i + 3}: name is required`);
    const leftOut = ['Row 2: lead_time_days "2.5" is not a whole number; left empty'];
    backend.on("import_vendors_csv", { imported: 4, skipped: 12, errors });
    // What the import leaves empty is what the preview of the same file said it would.
    backend.on("preview_csv_import", (args: { csvData: string }) => ({
      ...fakePreview(args),
      left_out: [{ row: 2, line: 2, message: leftOut[0] }],
    }));
    renderCards();
    expect(importButton().disabled).toBe(true);
    fireEvent.change(screen.getByTestId("import-kind"), { target: { value: "vendors" } });
    const text = "name\r\nA\r\n\"B, Inc\"\r\n";
    await pickFile(text);
    expect(importButton().disabled).toBe(false);
    fireEvent.click(importButton());
    expect(importButton().textContent).toBe("Importing...");
    await flush();
    expect(backend.calls.filter((c) => c.cmd !== "preview_csv_import")).toEqual([{ cmd: "import_vendors_csv", args: { csvData: text } }]);
    const result = screen.getByTestId("import-result");
    expect(result.querySelector(".hv-exchange__imported")!.textContent).toBe("Imported: 4");
    expect(result.querySelector(".hv-exchange__skipped")!.textContent).toBe("Skipped: 12");
    const lines = [...screen.getByTestId("import-errors").querySelectorAll("li")].map((li) => li.textContent);
    expect(lines).toEqual([...errors.slice(0, 10), "...and 2 more"]);
    expect(screen.getByTestId("import-left-out").textContent).toBe(leftOut[0]);
    expect(result.textContent).toContain("Left empty: 1");
    // The loaded text and its preview are gone; the result stays until the kind changes.
    expect(screen.queryByTestId("import-preview")).toBeNull();
    expect(importButton().disabled).toBe(true);
    fireEvent.change(screen.getByTestId("import-kind"), { target: { value: "parts" } });
    expect(screen.queryByTestId("import-result")).toBeNull();
  });

  it("fills a progress bar from the import's progress events against the preview's count of rows", async () => {
    const answer = deferred();
    backend.on("import_customers_csv", () => answer.promise);
    renderCards();
    await pickFile("name\nA\nB\nC\nD\n");
    fireEvent.click(importButton());
    await flush();
    // No bar until the back end says how far it is.
    expect(screen.queryByTestId("import-progress")).toBeNull();
    act(() => backend.emit("csv-import-progress", { rows: 3 }));
    const bar = screen.getByTestId("import-progress").querySelector("progress")!;
    expect([bar.max, bar.value]).toEqual([4, 3]);
    answer.resolve({ imported: 4, skipped: 0, errors: [] });
    await flush();
    expect(screen.queryByTestId("import-progress")).toBeNull();
    // Once the import has answered, a late event shows nothing.
    act(() => backend.emit("csv-import-progress", { rows: 4 }));
    expect(screen.queryByTestId("import-progress")).toBeNull();
  });

  it("shows no skipped line for a clean import, and a refused call on the data line in red", async () => {
    backend.on("import_customers_csv", { imported: 1, skipped: 0, errors: [] });
    renderCards();
    await pickFile("name\nA\n");
    fireEvent.click(importButton());
    await flush();
    expect(screen.getByTestId("import-result").textContent).toBe("Imported: 1");

    backend.on("import_customers_csv", refuse("poisoned lock: another task failed inside"));
    await pickFile("name\nA\n");
    fireEvent.click(importButton());
    await flush();
    expect(dataLine()!.textContent).toBe("Import error: poisoned lock: another task failed inside");
    expect(dataLine()!.className).toContain("hv-settings__message--error");
    // The text stays loaded, so the user can try again.
    expect(importButton().disabled).toBe(false);
  });

  it("asks for a backup first when CSV Import is ticked, and a cancel sends nothing", async () => {
    useBackupConfigStore.setState({ triggerActions: ["import_csv"] });
    backend.on("import_customers_csv", { imported: 1, skipped: 0, errors: [] });
    renderCards();
    await pickFile("name\nA\n");
    fireEvent.click(importButton());
    await flush();
    expect(screen.getByTestId("backup-prompt").textContent).toContain("You've enabled backup prompts for: CSV Import");
    fireEvent.click(screen.getByText("Cancel"));
    await flush();
    expect(backend.names()).toEqual(["preview_csv_import"]);
    fireEvent.click(importButton());
    await flush();
    fireEvent.click(screen.getByText("Skip & Continue"));
    await flush();
    expect(backend.names()).toEqual(["preview_csv_import", "import_customers_csv"]);
  });

  it("downloads the chosen kind's template, its header and a line feed", () => {
    const download = vi.spyOn(profiles, "downloadText").mockImplementation(() => undefined);
    renderCards();
    const expected: [string, string][] = [
      ["customers", "name,email,phone,address,terms,credit_limit\n"],
      ["vendors", "name,email,phone,address,terms,lead_time_days\n"],
      ["parts", "description,category,uom,avg_cost,list_price,qoh,reorder_point\n"],
    ];
    for (const [kind, header] of expected) {
      fireEvent.change(screen.getByTestId("import-kind"), { target: { value: kind } });
      fireEvent.click(screen.getByTestId("import-template"));
      expect(download).toHaveBeenLastCalledWith(`${kind}_template.csv`, header, "text/csv");
    }
  });
});

describe("Export Data", () => {
  it("labels and names every export in the key order", () => {
    expect(EXPORT_KEYS.map(exportLabel)).toEqual([
      "Export Customers",
      "Export Vendors",
      "Export Parts",
      "Export Sales Orders",
      "Export Invoices",
      "Export Purchase Orders",
      "Export Work Orders",
      "Export BOMs",
      "Export Journal Entries",
      "Export QuickBooks IIF",
    ]);
    expect(exportCommand("native_pos")).toBe("export_native_pos_csv");
    expect(exportCommand("quickbooks_iif")).toBe("export_quickbooks_iif");
  });

  it("runs the export, opens the written file and reports a failure on the data line", async () => {
    let finish: (path: string) => void = () => undefined;
    backend
      .on("export_boms_csv", () => new Promise((resolve) => (finish = resolve)))
      .on("open_file", null)
      .on("export_parts_csv", refuse("Permission denied"));
    renderCards();
    const boms = screen.getByTestId("export-boms") as HTMLButtonElement;
    fireEvent.click(boms);
    expect(boms.textContent).toBe("...");
    expect(boms.disabled).toBe(true);
    await flush();
    await act(async () => finish("/data/boms/boms_2026-12-16.csv"));
    await waitFor(() => expect(boms.textContent).toBe("Export BOMs"));
    expect(backend.calls).toEqual([
      { cmd: "export_boms_csv", args: {} },
      { cmd: "open_file", args: { path: "/data/boms/boms_2026-12-16.csv" } },
    ]);
    fireEvent.click(screen.getByTestId("export-parts"));
    await flush();
    expect(dataLine()!.textContent).toBe("Export error: Permission denied");
    expect(dataLine()!.className).toContain("hv-settings__message--error");
    // The next click clears the line first.
    fireEvent.click(screen.getByTestId("export-boms"));
    expect(dataLine()).toBeNull();
  });
});
