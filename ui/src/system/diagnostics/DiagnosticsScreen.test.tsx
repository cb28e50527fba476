import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useDemoTourStore } from "../../shell/demoTour/demoTourStore";
import { useDiagnosticsStore } from "../diagnosticsStore";
import { installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { DiagnosticsScreen, REFRESH_INTERVAL_MS } from "./DiagnosticsScreen";
import { byteSize, bundleSize, checkTitle, lastComponent } from "./diagnosticsFormat";
import { bundleDescription } from "./ReportIssueCard";
import { runSampleScript } from "./sampleScript";

vi.setConfig({ testTimeout: 30_000 });

let backend: FakeBackend;

const HEALTH = {
  overall: "Degraded",
  subsystems: [
    { name: "event_store", status: "Healthy", message: "12 events, chain intact", latency_ms: 3 },
    { name: "disk_space", status: "Degraded", message: "420 MB free", latency_ms: 1 },
  ],
  checked_at: "2026-03-04T10:11:12+00:00",
};

beforeEach(() => {
  useDiagnosticsStore.setState({ healthReport: null, eventLog: [], backups: [], appInfo: null, loading: false, error: null });
  backend = installFakeBackend()
    .on("get_health_report", HEALTH)
    .on("get_event_log", [])
    .on("get_backup_status", [
      { path: "C:\\data\\backups\\manual_1.db", size_bytes: 2048, created_at: "", event_count: null, verified: false },
      { path: "/data/backups/auto/scheduled_2.db", size_bytes: 0, created_at: "2026-03-04T10:00:00+00:00", event_count: 7, verified: true },
    ])
    .on("get_app_info", { version: "1.0.1", data_dir: "/d", db_size_bytes: 1572864, event_count: 12345, schema_version: 35, company_name: "Acme" });
});
afterEach(() => {
  backend.uninstall();
  vi.useRealTimers();
});

const settle = () => act(async () => undefined);
const cells = (row: Element) => [...row.querySelectorAll("td")].map((td) => td.textContent);

describe("the diagnostics screen", () => {
  it("shows the info strip, the health tiles and the empty event log and the backups", async () => {
    render(<DiagnosticsScreen />);
    await settle();
    expect(screen.getByTestId("diag-app-info").textContent).toBe(
      `CompanyAcmeVersionv1.0.1Schemav35Events${(12345).toLocaleString()}DB Size1.5 MB`,
    );
    expect(screen.getByTestId("diag-overall").textContent).toBe("Degraded");
    const tiles = screen.getAllByTestId("diag-check");
    expect(tiles.map((t) => t.querySelector(".badge")!.className)).toEqual(["badge badge-healthy", "badge badge-degraded"]);
    expect(tiles[0].textContent).toBe("Event StoreHealthy12 events, chain intact3ms");
    expect(screen.getByText("Event Log (Recent 0)")).toBeTruthy();
    expect(screen.getByText("No events recorded yet. Events will appear here as you use the application.")).toBeTruthy();
    expect(screen.getByText("Backups (2)")).toBeTruthy();
    expect(screen.getAllByTestId("diag-backup-row").map(cells)).toEqual([
      ["manual_1.db", "2.0 KB", "—", "—", "Unverified"],
      ["scheduled_2.db", "0 B", new Date("2026-03-04T10:00:00+00:00").toLocaleString(), "7", "Yes"],
    ]);
  });

  it("fetches again every five minutes while shown and stops when left", async () => {
    vi.useFakeTimers();
    const view = render(<DiagnosticsScreen />);
    await act(async () => vi.advanceTimersByTimeAsync(0));
    const healthCalls = () => backend.names().filter((n) => n === "get_health_report").length;
    expect(healthCalls()).toBe(1);
    await act(async () => vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS - 1));
    expect(healthCalls()).toBe(1);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(healthCalls()).toBe(2);
    view.unmount();
    await act(async () => vi.advanceTimersByTimeAsync(REFRESH_INTERVAL_MS * 2));
    expect(healthCalls()).toBe(2);
  });

  it("builds the bundle only from three characters of what happened and names its folder", async () => {
    backend
      .on("collect_diagnostic_bundle", { path: "/data/diagnostics/bug_report_2026.zip", size_bytes: 2048, file_count: 5 })
      .on("open_file", null);
    render(<DiagnosticsScreen />);
    await settle();
    const button = screen.getByRole("button", { name: "Generate Bundle" }) as HTMLButtonElement;
    for (const [typed, enabled] of [["ab", false], ["     ", false], [" ab ", false], ["abc", true]] as const) {
      fireEvent.change(screen.getByTestId("diag-report-happened"), { target: { value: typed } });
      expect(button.disabled).toBe(!enabled);
    }
    fireEvent.change(screen.getByTestId("diag-report-doing"), { target: { value: "  Saving an order " } });
    fireEvent.click(button);
    await settle();
    await settle();
    expect(backend.calls.find((c) => c.cmd === "collect_diagnostic_bundle")!.args).toEqual({
      description: "WHAT I WAS DOING:\nSaving an order\n\nWHAT HAPPENED:\nabc\n\nWHAT I EXPECTED:\n(not provided)",
    });
    expect(screen.getByTestId("diag-bundle-result").textContent).toBe("✓ 5 files · 2.0 KB · opened folder");
    expect(screen.getByTestId("diag-bundle-path").textContent).toBe("/data/diagnostics/bug_report_2026.zip");
    expect(backend.calls.find((c) => c.cmd === "open_file")!.args).toEqual({ path: "/data/diagnostics" });

    backend.on("collect_diagnostic_bundle", refuse("Disk full"));
    fireEvent.click(button);
    await settle();
    expect(screen.getByTestId("diag-bundle-error").textContent).toBe("Error: Disk full");
    expect(screen.queryByTestId("diag-bundle-result")).toBeNull();
  });

  it("reports a seeding refusal in red and the failed fetch in the error box", async () => {
    backend.on("create_vendor", refuse("Vendor name is required")).on("get_event_log", refuse("no table"));
    render(<DiagnosticsScreen />);
    await settle();
    expect(screen.getByTestId("diag-error").textContent).toBe("Event log fetch failed: no table");
    fireEvent.click(screen.getByRole("button", { name: "⚡ Seed Sample Data" }));
    expect(screen.getByRole("button", { name: "Seeding…" })).toBeTruthy();
    await settle();
    const message = screen.getByTestId("diag-seed-message");
    expect(message.textContent).toBe("Error: Vendor name is required");
    expect(message.className).toContain("hv-diag__err");
    expect(screen.getByRole("button", { name: "⚡ Seed Sample Data" })).toBeTruthy();
  });

  it("starts the workflow demo, and offers it again only once the tour has ended", async () => {
    render(<DiagnosticsScreen />);
    await settle();
    const demo = screen.getByRole("button", { name: "▶ Workflow Demo" });
    expect(demo.getAttribute("title")).toBe("Run the interactive workflow demo");
    fireEvent.click(demo);
    expect(useDemoTourStore.getState()).toMatchObject({ active: true, current: 0 });
    expect(screen.getByRole("button", { name: "▶ Workflow Demo" })).toHaveProperty("disabled", true);
    act(() => useDemoTourStore.setState({ active: false }));
    expect(screen.getByRole("button", { name: "▶ Workflow Demo" })).toHaveProperty("disabled", false);
  });
});

describe("the seeding script", () => {
  it("threads each answered id into the commands after it and stops at the first refusal", async () => {
    const calls: [string, Record<string, unknown>][] = [];
    let n = 0;
    await runSampleScript(async (cmd, args) => {
      calls.push([cmd, args as Record<string, unknown>]);
      return { id: `${cmd}#${++n}` };
    });
    expect(calls.length).toBe(43);
    expect(calls.map(([c]) => c).slice(11, 21)).toEqual([
      "create_bom", "create_bom", "create_native_po", "send_native_po", "receive_native_po",
      "create_native_po", "send_native_po", "create_native_po", "send_native_po", "receive_native_po",
    ]);
    const args = (i: number) => calls[i][1] as Record<string, any>;
    // The first finished part is the seventh part made; its BOM takes the first, third and fourth components.
    expect(args(11).input).toEqual({
      output_part_id: "create_part#10",
      qty_produced: 1,
      description: "Smart Sensor Hub assembly",
      lines: [
        { component_part_id: "create_part#4", qty: 1 },
        { component_part_id: "create_part#6", qty: 1 },
        { component_part_id: "create_part#7", qty: 4 },
      ],
    });
    expect(args(3).input.preferred_vendor_id).toBe("create_vendor#1");
    expect(args(10).input).not.toHaveProperty("preferred_vendor_id");
    expect(args(16).input.vendor_id).toBe("create_vendor#2");
    expect(calls.slice(24, 29).map(([c, a]) => [c, a])).toEqual([
      ["create_quote", expect.objectContaining({ input: expect.objectContaining({ customer_id: "create_customer#22", expiration_date: "2026-04-15" }) })],
      ["convert_quote_to_order", { quoteId: "create_quote#25" }],
      ["update_sales_order_status", { id: "convert_quote_to_order#26", status: "open" }],
      ["generate_invoice", { salesOrderId: "convert_quote_to_order#26", dueDate: "2026-04-30" }],
      ["record_payment", { invoiceId: "generate_invoice#28", amount: 400 }],
    ]);
    expect(calls.slice(37).map(([c, a]) => [c, a])).toEqual([
      ["create_work_order", { input: { bom_id: "create_bom#12", qty_to_produce: 5 } }],
      ["start_work_order", { id: "create_work_order#38" }],
      ["create_work_order", { input: { bom_id: "create_bom#13", qty_to_produce: 8 } }],
      ["create_work_order", { input: { bom_id: "create_bom#13", qty_to_produce: 3 } }],
      ["start_work_order", { id: "create_work_order#41" }],
      ["complete_work_order", { id: "create_work_order#41" }],
    ]);

    const made: string[] = [];
    await expect(
      runSampleScript(async (cmd) => {
        made.push(cmd);
        if (cmd === "create_bom") throw "BOM must have at least one line";
        return { id: "x" };
      }),
    ).rejects.toBe("BOM must have at least one line");
    expect(made.length).toBe(12);
  });
});

describe("the screen's formats", () => {
  it("writes sizes, check names and file names", () => {
    expect([0, 512, 1023, 1024, 2048, 1572864, 5 * 1024 ** 3].map(byteSize)).toEqual([
      "0 B", "512.0 B", "1023.0 B", "1.0 KB", "2.0 KB", "1.5 MB", "5.0 GB",
    ]);
    expect([512, 1024, 2048, 1048575, 1048576].map(bundleSize)).toEqual(["512 B", "1.0 KB", "2.0 KB", "1024.0 KB", "1.0 MB"]);
    expect(["event_store", "disk_space", "database", "wal"].map(checkTitle)).toEqual(["Event Store", "Disk Space", "Database", "Wal"]);
    expect(lastComponent("C:\\a/b\\c.db")).toBe("c.db");
    expect(bundleDescription(" ", "x y z", "")).toBe(
      "WHAT I WAS DOING:\n(not provided)\n\nWHAT HAPPENED:\nx y z\n\nWHAT I EXPECTED:\n(not provided)",
    );
  });
});
