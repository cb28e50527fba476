// "Smart Backups": the automatic backup settings with where the backups go and how many there are,
// and the actions that ask for a backup before they run.
import { useEffect, useState } from "react";
import { invoke } from "../../lib/bridge";
import { BACKUP_TRIGGER_ACTIONS, useBackupConfigStore } from "../backupConfigStore";

export const BACKUP_INTERVALS: readonly { minutes: number; label: string }[] = [
  { minutes: 15, label: "15 minutes" },
  { minutes: 30, label: "30 minutes" },
  { minutes: 60, label: "1 hour" },
  { minutes: 240, label: "4 hours" },
  { minutes: 480, label: "8 hours" },
  { minutes: 1440, label: "Daily" },
];

const readDataDir = () => invoke("get_data_dir");
const readAutoBackups = () => invoke("list_auto_backups");

/** The answer of a read without arguments, or null while it is out or when it failed. */
function useAnswerOnce<T>(read: () => Promise<T>): T | null {
  const [answer, setAnswer] = useState<T | null>(null);
  useEffect(() => {
    let live = true;
    read().then(
      (value) => live && setAnswer(value),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [read]);
  return answer;
}

export function SmartBackupsCard() {
  const enabled = useBackupConfigStore((s) => s.autoBackupEnabled);
  const minutes = useBackupConfigStore((s) => s.autoBackupIntervalMinutes);
  const triggers = useBackupConfigStore((s) => s.triggerActions);
  const setAutoBackup = useBackupConfigStore((s) => s.setAutoBackup);
  const toggleTriggerAction = useBackupConfigStore((s) => s.toggleTriggerAction);
  const dataDir = useAnswerOnce(readDataDir);
  const autoBackups = useAnswerOnce(readAutoBackups);

  return (
    <section className="card hv-settings__card" data-testid="settings-card-smart-backups">
      <h3 className="hv-settings__title">Smart Backups</h3>
      <div className="hv-settings__sub" data-testid="auto-backups">
        <h4 className="hv-settings__subtitle">Automatic Backups</h4>
        <label className="hv-settings__check">
          <input type="checkbox" checked={enabled} onChange={(e) => setAutoBackup(e.target.checked)} />
          Enable automatic backups
        </label>
        {enabled && (
          <label className="hv-settings__row hv-settings__row--start">
            <span>Interval:</span>
            <select value={minutes} onChange={(e) => setAutoBackup(true, Number(e.target.value))}>
              {BACKUP_INTERVALS.map((i) => (
                <option key={i.minutes} value={i.minutes}>
                  {i.label}
                </option>
              ))}
            </select>
          </label>
        )}
        {dataDir !== null && (
          <p className="hv-settings__line" data-testid="backup-location">
            Backup location: <span className="mono">{dataDir}/backups/auto/</span>
          </p>
        )}
        {autoBackups !== null && (
          <p className="hv-settings__line" data-testid="backup-count">
            Auto backups stored: {autoBackups.length} (max 24 kept)
          </p>
        )}
      </div>
      <hr className="hv-settings__rule" />
      <div className="hv-settings__sub" data-testid="backup-triggers">
        <h4 className="hv-settings__subtitle">Backup Before These Actions</h4>
        <p className="hv-settings__hint">When enabled, you'll be prompted to back up before each selected action.</p>
        {BACKUP_TRIGGER_ACTIONS.map((action) => (
          <label key={action.id} className="hv-settings__check">
            <input type="checkbox" checked={triggers.includes(action.id)} onChange={() => toggleTriggerAction(action.id)} />
            {action.label}
          </label>
        ))}
      </div>
    </section>
  );
}
