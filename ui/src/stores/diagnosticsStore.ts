// What the diagnostics screen shows. Each fetch keeps its failure, prefixed with the name of the check,
// in `error`; none of them touches `loading` or clears `error` (refreshAll does both) and none rejects.
import { create } from "zustand";
import { errorText, invoke, invokeByName } from "../lib/bridge";
import type { JsonRecord } from "./patterns";
import type { CommandName } from "../lib/commands";

export interface DiagnosticsState {
  healthReport: JsonRecord | null;
  eventLog: unknown[];
  backups: unknown[];
  appInfo: JsonRecord | null;
  loading: boolean;
  error: string | null;
  fetchHealthReport(): Promise<void>;
  fetchEventLog(limit?: number): Promise<void>;
  fetchBackupStatus(): Promise<void>;
  fetchAppInfo(): Promise<void>;
  createBackup(): Promise<void>;
  refreshAll(): Promise<void>;
}

export const useDiagnosticsStore = create<DiagnosticsState>()((set, get) => {
  const fetchInto = async (command: CommandName, args: Record<string, unknown>, member: string, prefix: string) => {
    try {
      const value = await invokeByName(command, args);
      set({ [member]: value } as Partial<DiagnosticsState>);
    } catch (e) {
      set({ error: prefix + errorText(e) });
    }
  };
  return {
    healthReport: null,
    eventLog: [],
    backups: [],
    appInfo: null,
    loading: false,
    error: null,
    fetchHealthReport: () => fetchInto("get_health_report", {}, "healthReport", "Health check failed: "),
    fetchEventLog: (limit = 50) => fetchInto("get_event_log", { limit }, "eventLog", "Event log fetch failed: "),
    fetchBackupStatus: () => fetchInto("get_backup_status", {}, "backups", "Backup status failed: "),
    fetchAppInfo: () => fetchInto("get_app_info", {}, "appInfo", "App info failed: "),
    createBackup: async () => {
      set({ loading: true });
      try {
        await invoke("create_backup", {});
        await get().fetchBackupStatus();
      } catch (e) {
        set({ error: "Backup creation failed: " + errorText(e) });
      } finally {
        set({ loading: false });
      }
    },
    refreshAll: async () => {
      set({ loading: true, error: null });
      const s = get();
      await Promise.all([s.fetchHealthReport(), s.fetchEventLog(), s.fetchBackupStatus(), s.fetchAppInfo()]);
      set({ loading: false });
    },
  };
});
