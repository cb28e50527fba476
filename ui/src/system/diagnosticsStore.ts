// What the diagnostics screen shows. Each fetch keeps its failure, prefixed with the name of the check,
// in `error`; none of them touches `loading` or clears `error` (refreshAll does both) and none rejects.
import { create } from "zustand";
import { errorText, invoke } from "../lib/bridge";
import type { AppInfo, BackupInfo, EventLogEntry, HealthReport } from "./commands";

export interface DiagnosticsState {
  healthReport: HealthReport | null;
  eventLog: EventLogEntry[];
  backups: BackupInfo[];
  appInfo: AppInfo | null;
  loading: boolean;
  error: string | null;
  fetchHealthReport(): Promise<void>;
  fetchEventLog(limit?: number): Promise<void>;
  fetchBackupStatus(): Promise<void>;
  fetchAppInfo(): Promise<void>;
  createBackup(): Promise<void>;
  refreshAll(): Promise<void>;
}

type Fetched = "healthReport" | "eventLog" | "backups" | "appInfo";

export const useDiagnosticsStore = create<DiagnosticsState>()((set, get) => {
  const fetchInto = async <K extends Fetched>(member: K, fetch: () => Promise<DiagnosticsState[K]>, prefix: string) => {
    try {
      const value = await fetch();
      set({ [member]: value } as Pick<DiagnosticsState, K>);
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
    fetchHealthReport: () => fetchInto("healthReport", () => invoke("get_health_report", {}), "Health check failed: "),
    fetchEventLog: (limit = 50) =>
      fetchInto("eventLog", () => invoke("get_event_log", { limit, withNames: true }), "Event log fetch failed: "),
    fetchBackupStatus: () => fetchInto("backups", () => invoke("get_backup_status", { withChecks: true }), "Backup status failed: "),
    fetchAppInfo: () => fetchInto("appInfo", () => invoke("get_app_info", {}), "App info failed: "),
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
