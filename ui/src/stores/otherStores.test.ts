import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { StoreApi, UseBoundStore } from "zustand";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";
import { useCustomerPoStore } from "../board/customerPoStore";
import { useCompanyStore } from "../master_data/companyStore";
import { useDiagnosticsStore } from "../system/diagnosticsStore";

let backend: FakeBackend;
beforeEach(() => {
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  const stores: UseBoundStore<StoreApi<any>>[] = [useCompanyStore, useDiagnosticsStore, useCustomerPoStore];
  for (const s of stores) s.setState(s.getInitialState(), true);
  backend = installFakeBackend();
});
afterEach(() => backend.uninstall());

describe("useCustomerPoStore", () => {
  beforeEach(() => {
    backend.on("list_pos", [{ id: "po1" }]).on("get_po_detail", (a) => ({ id: a.poId, lines: [] }));
  });

  it("always sends the status filter, null when none, and loads as soon as it is set", async () => {
    await useCustomerPoStore.getState().fetchOrders();
    useCustomerPoStore.getState().setStatusFilter("open");
    await Promise.resolve();
    expect(backend.calls).toEqual([
      { cmd: "list_pos", args: { statusFilter: null } },
      { cmd: "list_pos", args: { statusFilter: "open" } },
    ]);
  });

  it("selects by id without navigating, keeps the id on failure, and reopens after a move", async () => {
    const s = useCustomerPoStore.getState();
    await s.selectOrder("po1");
    expect(useCustomerPoStore.getState()).toMatchObject({ selectedOrderId: "po1", selectedOrder: { id: "po1" } });

    backend.on("move_order_line", null);
    await s.moveLine("l1", "paint", "sam");
    expect(backend.calls.slice(-2)).toEqual([
      { cmd: "move_order_line", args: { request: { line_id: "l1", to_station: "paint", moved_by: "sam" } } },
      { cmd: "get_po_detail", args: { poId: "po1" } },
    ]);

    backend.on("get_po_detail", refuse("Purchase order not found"));
    await s.selectOrder("po2");
    expect(useCustomerPoStore.getState()).toMatchObject({
      selectedOrderId: "po2", selectedOrder: { id: "po1" }, error: "Purchase order not found", loading: false,
    });
    await s.selectOrder(null);
    expect(useCustomerPoStore.getState()).toMatchObject({ selectedOrderId: null, selectedOrder: null });
  });
});

describe("useCompanyStore", () => {
  it("keeps the company it had when fetching fails, with no error text", async () => {
    backend.on("get_company", { name: "Acme" });
    await useCompanyStore.getState().fetchCompany();
    backend.on("get_company", refuse("no such table: company"));
    await useCompanyStore.getState().fetchCompany();
    expect(useCompanyStore.getState()).toEqual(expect.objectContaining({ company: { name: "Acme" }, loading: false }));
    expect("error" in useCompanyStore.getState()).toBe(false);
  });

  it("rejects a failed update and refetches after a successful one", async () => {
    backend.on("update_company", refuse("Company name is required"));
    await expect(useCompanyStore.getState().updateCompany({ name: "" })).rejects.toBe("Company name is required");
    backend.on("update_company", null).on("get_company", { name: "Acme" });
    await useCompanyStore.getState().updateCompany({ name: "Acme" });
    expect(backend.names()).toEqual(["update_company", "update_company", "get_company"]);
  });
});

describe("useDiagnosticsStore", () => {
  it("asks for 50 events unless told otherwise", async () => {
    backend.on("get_event_log", []);
    await useDiagnosticsStore.getState().fetchEventLog();
    await useDiagnosticsStore.getState().fetchEventLog(5);
    expect(backend.calls.map((c) => c.args)).toEqual([{ limit: 50, withNames: true }, { limit: 5, withNames: true }]);
  });

  it("keeps a check's failure until refreshAll, which clears it and waits for all four", async () => {
    backend.on("get_health_report", refuse("disk I/O error"));
    await useDiagnosticsStore.getState().fetchHealthReport();
    backend.on("get_health_report", { ok: true });
    await useDiagnosticsStore.getState().fetchHealthReport();
    expect(useDiagnosticsStore.getState()).toMatchObject({ healthReport: { ok: true }, error: "Health check failed: disk I/O error" });

    const backups = deferred();
    backend.on("get_event_log", [{ seq: 1 }]).on("get_backup_status", () => backups.promise).on("get_app_info", { version: "1.0.1" });
    const refresh = useDiagnosticsStore.getState().refreshAll();
    expect(useDiagnosticsStore.getState()).toMatchObject({ loading: true, error: null });
    backups.resolve([{ file: "b1.db" }]);
    await refresh;
    expect(useDiagnosticsStore.getState()).toMatchObject({
      loading: false, error: null, eventLog: [{ seq: 1 }], backups: [{ file: "b1.db" }], appInfo: { version: "1.0.1" },
    });
  });

  it.each([
    ["fetchEventLog", "get_event_log", "Event log fetch failed: "],
    ["fetchBackupStatus", "get_backup_status", "Backup status failed: "],
    ["fetchAppInfo", "get_app_info", "App info failed: "],
  ])("%s prefixes its failure and does not reject", async (op, command, prefix) => {
    backend.on(command, refuse("boom"));
    // eslint-disable-next-line @typescript-eslint/no-explicit-any
    await expect((useDiagnosticsStore.getState() as any)[op]()).resolves.toBeUndefined();
    expect(useDiagnosticsStore.getState().error).toBe(prefix + "boom");
  });

  it("reports a failed backup and always ends loading", async () => {
    backend.on("create_backup", refuse("No space left on device"));
    await useDiagnosticsStore.getState().createBackup();
    expect(useDiagnosticsStore.getState()).toMatchObject({ loading: false, error: "Backup creation failed: No space left on device" });
    expect(backend.names()).toEqual(["create_backup"]);
  });
});
