// The audit log, newest first, filtered by record type and action, with a choice of how many rows to show.
// Each row names its record; opening a row shows the record's values before and after that change.
// A failed load is shown as an error toast and the table keeps what it showed.
import { Fragment, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import type { AuditEntry, AuditLogFilter } from "../system/commands";
import { toast } from "../stores/toastStore";
import { changesOf, nameOf, recordNames, shownValue, type FieldChange } from "./auditRecords";
import "./audit.css";

export const AUDIT_ENTITY_TYPES = [
  "customer", "vendor", "part", "sales_order", "invoice", "quote", "bom", "work_order", "purchase_order",
  "adjustment", "vendor_bill", "rma", "contact", "company", "fiscal_period",
] as const;
export const AUDIT_ACTIONS = [
  "create", "update", "delete", "start", "complete", "cancel", "send", "receive", "convert", "void", "lock",
  "unlock",
] as const;
export const AUDIT_LIMITS = [25, 50, 100, 200] as const;

/** Underscores shown as spaces. */
export const spaced = (text: string) => text.replace(/_/g, " ");

/** The stored time with its first "T" as a space, to the second; "—" when there is none. */
export function auditDate(createdAt: string): string {
  return createdAt ? createdAt.replace("T", " ").slice(0, 19) : "—";
}

/** The first 12 characters of an id and "...". */
export const shortId = (id: string) => `${id.slice(0, 12)}...`;

const ACTION_COLOURS: Record<string, { background: string; color: string }> = {
  create: { background: "rgba(34, 197, 94, 0.15)", color: "var(--hv-c-ok-text)" },
  delete: { background: "rgba(239, 68, 68, 0.15)", color: "var(--hv-c-err-text)" },
  update: { background: "rgba(59, 130, 246, 0.15)", color: "var(--hv-c-accent-text)" },
};
const OTHER_ACTION = { background: "rgba(107, 114, 128, 0.15)", color: "var(--hv-c-muted-text)" };

export function actionColours(action: string) {
  return Object.prototype.hasOwnProperty.call(ACTION_COLOURS, action) ? ACTION_COLOURS[action] : OTHER_ACTION;
}

type Opened = { id: string; changes: FieldChange[] | null; error: string | null };

/** The values before and after one change, read from the record's whole history when the row opens. */
function ChangeDetail({ opened }: { opened: Opened }) {
  if (opened.error) return <div className="hv-audit__detail-error" role="alert">{opened.error}</div>;
  if (!opened.changes) return <div className="hv-audit__detail-note">Loading...</div>;
  if (opened.changes.length === 0) return <div className="hv-audit__detail-note">No values were recorded.</div>;
  return (
    <table className="hv-audit__changes" data-testid="audit-changes">
      <thead>
        <tr>
          <th>Field</th>
          <th>Before</th>
          <th>After</th>
        </tr>
      </thead>
      <tbody>
        {opened.changes.map((c) => (
          <tr key={c.field} className={c.changed ? "hv-audit__changed" : undefined}>
            <td>{spaced(c.field)}</td>
            <td>{shownValue(c.before)}</td>
            <td>{shownValue(c.after)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export function AuditLogScreen() {
  const [entries, setEntries] = useState<AuditEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [entityType, setEntityType] = useState("");
  const [action, setAction] = useState("");
  const [limit, setLimit] = useState<number>(50);
  const latest = useRef(0);
  const [opened, setOpened] = useState<Opened | null>(null);
  const names = useMemo(() => recordNames(entries), [entries]);

  const toggle = async (entry: AuditEntry) => {
    if (opened?.id === entry.id) {
      setOpened(null);
      return;
    }
    setOpened({ id: entry.id, changes: null, error: null });
    try {
      const history = await invoke("list_audit_log", {
        entityType: entry.entity_type,
        entityId: entry.entity_id,
        limit: -1,
      });
      const changes = changesOf(entry, history);
      setOpened((o) => (o?.id === entry.id ? { ...o, changes } : o));
    } catch (e) {
      setOpened((o) => (o?.id === entry.id ? { ...o, error: errorText(e) } : o));
    }
  };

  const load = useCallback(async () => {
    const request = ++latest.current;
    setLoading(true);
    const args: AuditLogFilter = { limit };
    if (entityType) args.entityType = entityType;
    if (action) args.action = action;
    try {
      const answer = await invoke("list_audit_log", args);
      if (request === latest.current) setEntries(answer);
    } catch (e) {
      if (request === latest.current) toast.error(errorText(e));
    }
    if (request === latest.current) setLoading(false);
  }, [entityType, action, limit]);

  useEffect(() => {
    void load();
  }, [load]);

  return (
    <div className="card hv-audit" data-testid="audit-screen">
      <div className="hv-audit__header">
        <span className="hv-audit__title">Audit Log</span>
        <button type="button" className="btn" onClick={() => void load()}>
          Refresh
        </button>
      </div>
      <div className="hv-audit__filters">
        <select aria-label="Entity type" value={entityType} onChange={(e) => setEntityType(e.target.value)}>
          <option value="">All Entity Types</option>
          {AUDIT_ENTITY_TYPES.map((t) => (
            <option key={t} value={t}>
              {spaced(t)}
            </option>
          ))}
        </select>
        <select aria-label="Action" value={action} onChange={(e) => setAction(e.target.value)}>
          <option value="">All Actions</option>
          {AUDIT_ACTIONS.map((a) => (
            <option key={a} value={a}>
              {a}
            </option>
          ))}
        </select>
        <select aria-label="Limit" value={String(limit)} onChange={(e) => setLimit(Number(e.target.value))}>
          {AUDIT_LIMITS.map((n) => (
            <option key={n} value={String(n)}>
              {n}
            </option>
          ))}
        </select>
      </div>
      <table className="hv-audit__table">
        <thead>
          <tr>
            <th>Date</th>
            <th>Action</th>
            <th>Entity Type</th>
            <th>Record</th>
            <th>User</th>
          </tr>
        </thead>
        <tbody>
          {entries.length === 0 && (
            <tr>
              <td colSpan={5} className="hv-audit__empty">
                {loading ? "Loading..." : "No audit entries found."}
              </td>
            </tr>
          )}
          {entries.map((e) => {
            const open = opened?.id === e.id;
            const name = nameOf(names, e);
            return (
              <Fragment key={e.id}>
                <tr
                  data-testid="audit-row"
                  className="hv-audit__row"
                  tabIndex={0}
                  aria-expanded={open}
                  onClick={() => void toggle(e)}
                  onKeyDown={(k) => {
                    if (k.key === "Enter" || k.key === " ") {
                      k.preventDefault();
                      void toggle(e);
                    }
                  }}
                >
                  <td className="hv-audit__date">{auditDate(e.created_at)}</td>
                  <td>
                    <span className="hv-audit__action" style={actionColours(e.action)}>
                      {e.action}
                    </span>
                  </td>
                  <td>{spaced(e.entity_type)}</td>
                  <td className={name ? "hv-audit__record" : "hv-audit__id"} title={e.entity_id}>
                    {name ?? shortId(e.entity_id)}
                  </td>
                  <td>{e.user_id ? e.user_id : "system"}</td>
                </tr>
                {open && opened && (
                  <tr className="hv-audit__detail">
                    <td colSpan={5}>
                      <ChangeDetail opened={opened} />
                    </td>
                  </tr>
                )}
              </Fragment>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
