// The state of the installation: application info, the health report, the issue report, the newest stored
// events and the backup files, with a backup and a sample-data run at hand. Everything is fetched again when
// the screen opens and every five minutes while it stays open.
import { useEffect, useState, type ReactNode } from "react";
import { errorText } from "../../lib/bridge";
import type { AppInfo, BackupInfo, EventLogEntry, HealthReport } from "../commands";
import { useCanEdit } from "../../access/permissions";
import { useTourStore } from "../../stores/tourStore";
import { useDiagnosticsStore } from "../diagnosticsStore";
import { byteSize, checkTitle, lastComponent, localDateTime } from "./diagnosticsFormat";
import { ReportIssueCard } from "./ReportIssueCard";
import { runSampleScript } from "./sampleScript";
import "./diagnostics.css";

export const REFRESH_INTERVAL_MS = 300_000;
export const SEEDED_TEXT = "Sample data seeded successfully.";

function statusColour(status: string): string {
  const s = status.toLowerCase();
  return s === "healthy" || s === "degraded" || s === "unhealthy" ? `var(--status-${s})` : "var(--hv-c-muted-text)";
}

function AppInfoStrip({ info }: { info: AppInfo }) {
  const pairs: [string, string][] = [
    ["Company", info.company_name],
    ["Version", `v${info.version}`],
    ["Schema", `v${info.schema_version}`],
    ["Events", info.event_count.toLocaleString()],
    ["DB Size", byteSize(info.db_size_bytes)],
  ];
  return (
    <div className="card hv-diag__strip" data-testid="diag-app-info">
      {pairs.map(([label, value]) => (
        <div key={label} className="hv-diag__pair">
          <span className="hv-diag__label">{label}</span>
          <span className="hv-diag__value">{value}</span>
        </div>
      ))}
    </div>
  );
}

function HealthCard({ report }: { report: HealthReport | null }) {
  const checks = report?.subsystems ?? [];
  const overall = report?.overall ?? "";
  return (
    <section className="card" data-testid="diag-health">
      <div className="hv-diag__card-title">
        <span>System Health</span>
        {report && (
          <span className="hv-diag__overall" style={{ color: statusColour(overall) }} data-testid="diag-overall">
            <span className="hv-diag__dot" style={{ background: statusColour(overall) }} />
            {overall}
          </span>
        )}
      </div>
      {!report ? (
        <p className="hv-diag__empty">Loading health data...</p>
      ) : (
        <>
          <div className="hv-diag__checks">
            {checks.map((c) => (
              <div key={c.name} className="hv-diag__check" data-testid="diag-check">
                <div className="hv-diag__check-head">
                  <span className="hv-diag__check-name">{checkTitle(c.name)}</span>
                  <span className={`badge badge-${c.status.toLowerCase()}`}>{c.status}</span>
                </div>
                <div className="hv-diag__check-message">{c.message}</div>
                <div className="hv-diag__check-latency">{c.latency_ms}ms</div>
              </div>
            ))}
          </div>
          <p className="hv-diag__muted">Last checked: {localDateTime(report.checked_at)}</p>
        </>
      )}
    </section>
  );
}

/** A card with a counted title: its empty-state text, or its table scrolling sideways inside it. */
function TableCard({ testId, title, count, empty, head, children }: {
  testId: string;
  title: string;
  count: number;
  empty: ReactNode;
  head: ReactNode;
  children: ReactNode;
}) {
  return (
    <section className="card" data-testid={testId}>
      <div className="hv-diag__card-title">
        <span>{title}</span>
      </div>
      {count === 0 ? (
        <p className="hv-diag__empty">{empty}</p>
      ) : (
        <div className="hv-diag__scroll">
          <table className="hv-diag__table">
            <thead>
              <tr>{head}</tr>
            </thead>
            <tbody>{children}</tbody>
          </table>
        </div>
      )}
    </section>
  );
}

/** A long id as its first eight characters and an ellipsis; the full id is the cell's tooltip. */
export function shortId(id: string): string {
  return id.length > 12 ? `${id.slice(0, 8)}…` : id;
}

function EventLogCard({ entries }: { entries: EventLogEntry[] }) {
  return (
    <TableCard
      testId="diag-events"
      title={`Event Log (Recent ${entries.length})`}
      count={entries.length}
      empty="No events recorded yet. Events will appear here as you use the application."
      head={
        <>
          <th className="hv-diag__num">Seq</th>
          <th>Type</th>
          <th>Aggregate</th>
          <th>ID</th>
          <th>Created</th>
          <th>Checksum</th>
        </>
      }
    >
      {entries.map((e) => (
        <tr key={e.sequence_id} data-testid="diag-event-row">
          <td className="hv-diag__num">{e.sequence_id}</td>
          <td className="hv-diag__code">{e.event_type}</td>
          <td>{e.aggregate_type}</td>
          <td className={e.aggregate_number ? "hv-diag__name" : "hv-diag__id"} title={e.aggregate_id}>
            {e.aggregate_number ?? shortId(e.aggregate_id)}
          </td>
          <td className="hv-diag__nowrap">{localDateTime(e.created_at)}</td>
          <td>
            {e.checksum_valid ? (
              <span className="badge badge-healthy">Valid</span>
            ) : (
              <span className="badge badge-unhealthy">INVALID</span>
            )}
          </td>
        </tr>
      ))}
    </TableCard>
  );
}

function BackupsCard({ backups }: { backups: BackupInfo[] }) {
  return (
    <TableCard
      testId="diag-backups"
      title={`Backups (${backups.length})`}
      count={backups.length}
      empty='No backups yet. Click "Create Backup" to create your first backup.'
      head={
        <>
          <th>File</th>
          <th className="hv-diag__num">Size</th>
          <th>Created</th>
          <th className="hv-diag__num">Events</th>
          <th>Verified</th>
        </>
      }
    >
      {backups.map((b) => (
        <tr key={b.path} data-testid="diag-backup-row">
          <td className="hv-diag__code">{lastComponent(b.path)}</td>
          <td className="hv-diag__num">{byteSize(b.size_bytes)}</td>
          <td className="hv-diag__nowrap">{b.created_at ? localDateTime(b.created_at) : "—"}</td>
          <td className="hv-diag__num">{b.event_count ?? "—"}</td>
          <td>
            {b.verified ? (
              <span className="badge badge-healthy">Yes</span>
            ) : (
              <span className="badge badge-degraded">Unverified</span>
            )}
          </td>
        </tr>
      ))}
    </TableCard>
  );
}

export function DiagnosticsScreen() {
  const healthReport = useDiagnosticsStore((s) => s.healthReport);
  const eventLog = useDiagnosticsStore((s) => s.eventLog);
  const backups = useDiagnosticsStore((s) => s.backups);
  const appInfo = useDiagnosticsStore((s) => s.appInfo);
  const loading = useDiagnosticsStore((s) => s.loading);
  const error = useDiagnosticsStore((s) => s.error);
  const refreshAll = useDiagnosticsStore((s) => s.refreshAll);
  const createBackup = useDiagnosticsStore((s) => s.createBackup);
  const canEdit = useCanEdit();
  const tourActive = useTourStore((s) => s.active);
  const startTour = useTourStore((s) => s.start);
  const [seeding, setSeeding] = useState(false);
  const [seedMessage, setSeedMessage] = useState("");

  useEffect(() => {
    void refreshAll();
    const timer = window.setInterval(() => void refreshAll(), REFRESH_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, [refreshAll]);

  const seed = async () => {
    setSeeding(true);
    setSeedMessage("");
    try {
      await runSampleScript();
      setSeedMessage(SEEDED_TEXT);
    } catch (e) {
      setSeedMessage(`Error: ${errorText(e)}`);
    } finally {
      setSeeding(false);
    }
  };

  return (
    <div className="hv-diag" data-testid="diagnostics-screen">
      <div className="hv-diag__header">
        <div>
          <h2 className="hv-diag__title">Diagnostics</h2>
          <p className="hv-diag__subtitle">System health, event log, and backup status</p>
        </div>
        <div className="hv-diag__actions">
          {canEdit && (
            <div className="hv-diag__group" data-testid="diag-demo-group">
              <button
                type="button"
                className="btn"
                title="Seed realistic sample data across all modules"
                disabled={seeding}
                onClick={() => void seed()}
              >
                {seeding ? "Seeding…" : "⚡ Seed Sample Data"}
              </button>
              <button
                type="button"
                className="btn"
                title="Run the interactive workflow demo"
                disabled={tourActive}
                onClick={startTour}
              >
                ▶ Workflow Demo
              </button>
            </div>
          )}
          <div className="hv-diag__group">
            <button type="button" className="btn" disabled={loading} onClick={() => void refreshAll()}>
              {loading ? "Refreshing..." : "Refresh"}
            </button>
            {canEdit && (
              <button type="button" className="btn btn-primary" disabled={loading} onClick={() => void createBackup()}>
                Create Backup
              </button>
            )}
          </div>
        </div>
      </div>
      {seedMessage && (
        <div
          className={seedMessage.startsWith("Error") ? "hv-diag__message hv-diag__err" : "hv-diag__message hv-diag__ok"}
          role={seedMessage.startsWith("Error") ? "alert" : "status"}
          data-testid="diag-seed-message"
        >
          {seedMessage}
        </div>
      )}
      {error && (
        <div className="hv-diag__error-box" role="alert" data-testid="diag-error">
          {error}
        </div>
      )}
      {appInfo && <AppInfoStrip info={appInfo} />}
      <HealthCard report={healthReport} />
      <ReportIssueCard />
      <EventLogCard entries={eventLog} />
      <BackupsCard backups={backups} />
    </div>
  );
}
