// Backup preferences of the page: the automatic backup timer and the actions that ask for a backup
// first. Stored under "quorvalinde-backup-config" as {"state": {...}, "version": 0}; the stored members
// are laid over the defaults, and the key is written whole after every change.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { versionZeroStorage } from "../lib/storage";

export const BACKUP_CONFIG_KEY = "quorvalinde-backup-config";

/** The actions a screen may guard with a backup prompt, in the order the settings list them. */
export const BACKUP_TRIGGER_ACTIONS = [
  { id: "receive_native_po", label: "Receive Purchase Order" },
  { id: "complete_work_order", label: "Complete Work Order" },
  { id: "receive_rma", label: "Receive RMA / Return" },
  { id: "record_invoice_payment", label: "Record Invoice Payment" },
  { id: "void_vendor_bill", label: "Void Vendor Bill" },
  { id: "import_csv", label: "CSV Import" },
  { id: "restore_database", label: "Restore Database" },
  { id: "generate_invoice", label: "Generate Invoice from SO" },
  { id: "ship_so_line", label: "Ship Order Line" },
  { id: "cancel_native_po", label: "Cancel Purchase Order" },
  { id: "cancel_work_order", label: "Cancel Work Order" },
  { id: "close_rma", label: "Close RMA" },
  { id: "create_shipment", label: "Create Shipment" },
] as const;

export type BackupTriggerAction = (typeof BACKUP_TRIGGER_ACTIONS)[number]["id"];

/** The label of a trigger action; the id itself for one outside the table. */
export function triggerActionLabel(id: string): string {
  return BACKUP_TRIGGER_ACTIONS.find((a) => a.id === id)?.label ?? id;
}

export interface BackupConfig {
  autoBackupEnabled: boolean;
  autoBackupIntervalMinutes: number;
  triggerActions: string[];
}

export const DEFAULT_BACKUP_CONFIG: Readonly<BackupConfig> = {
  autoBackupEnabled: false,
  autoBackupIntervalMinutes: 60,
  triggerActions: ["restore_database"],
};

/** The stored members of the right type; another one is unreadable and keeps its default. */
function readableMembers(stored: unknown): Partial<BackupConfig> {
  const s = (stored ?? {}) as Record<string, unknown>;
  const out: Partial<BackupConfig> = {};
  if (typeof s.autoBackupEnabled === "boolean") out.autoBackupEnabled = s.autoBackupEnabled;
  if (typeof s.autoBackupIntervalMinutes === "number" && Number.isFinite(s.autoBackupIntervalMinutes))
    out.autoBackupIntervalMinutes = s.autoBackupIntervalMinutes;
  if (Array.isArray(s.triggerActions)) out.triggerActions = s.triggerActions.filter((a): a is string => typeof a === "string");
  return out;
}

export interface BackupConfigState extends BackupConfig {
  /** Sets the flag, and the interval when minutes are given. */
  setAutoBackup(enabled: boolean, minutes?: number): void;
  /** Removes the id when present, else appends it. */
  toggleTriggerAction(id: string): void;
  hasTrigger(id: string): boolean;
}

export const useBackupConfigStore = create<BackupConfigState>()(
  persist(
    (set, get) => ({
      ...DEFAULT_BACKUP_CONFIG,
      triggerActions: [...DEFAULT_BACKUP_CONFIG.triggerActions],
      setAutoBackup: (enabled, minutes) =>
        set(minutes === undefined ? { autoBackupEnabled: enabled } : { autoBackupEnabled: enabled, autoBackupIntervalMinutes: minutes }),
      toggleTriggerAction: (id) => {
        const current = get().triggerActions;
        set({ triggerActions: current.includes(id) ? current.filter((a) => a !== id) : [...current, id] });
      },
      hasTrigger: (id) => get().triggerActions.includes(id),
    }),
    {
      name: BACKUP_CONFIG_KEY,
      version: 0,
      storage: versionZeroStorage<BackupConfig>(),
      merge: (stored, current) => ({ ...current, ...readableMembers(stored) }),
      partialize: (s): BackupConfig => ({
        autoBackupEnabled: s.autoBackupEnabled,
        autoBackupIntervalMinutes: s.autoBackupIntervalMinutes,
        triggerActions: s.triggerActions,
      }),
    },
  ),
);
