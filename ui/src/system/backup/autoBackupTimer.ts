// The page's automatic backup timer, kept by the shell whatever view is shown. While automatic
// backups are on, every interval sends backup_auto with the label "scheduled"; a change of either
// setting starts the wait afresh. Nothing is backed up at start or on enabling. A failed backup is
// not silent: it shows a warning, and the next tick tries again.
import { useEffect } from "react";
import { errorText, invoke } from "../../lib/bridge";
import { useBackupConfigStore } from "../backupConfigStore";
import { toast } from "../../stores/toastStore";

export function useAutoBackupTimer(): void {
  const enabled = useBackupConfigStore((s) => s.autoBackupEnabled);
  const minutes = useBackupConfigStore((s) => s.autoBackupIntervalMinutes);
  useEffect(() => {
    if (!enabled || !(minutes > 0)) return;
    const timer = setInterval(() => {
      invoke("backup_auto", { label: "scheduled" }).catch((e: unknown) => toast.warning(`Automatic backup failed: ${errorText(e)}`));
    }, minutes * 60_000);
    return () => clearInterval(timer);
  }, [enabled, minutes]);
}
