// "Scheduled chains": the chain schedules with their last run, a form to schedule a chain of the store,
// and the switches and removal of each (asked first, naming the chain). The back end's texts show in the
// error box, a refused removal in its question.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { errorText, invoke } from "../../../lib/bridge";
import { nowIso } from "../../../lib/clock";
import type { ChainSchedule } from "../../../chains/commands";
import { useScheduleRunChanges } from "../../../chains/scheduleRuns";
import { newUuidV4 } from "../../../lib/uuid";
import { useConfirmFirst, useInlineForm } from "../../../kit/dialogs";
import "./chainSettings.css";

/** What the card needs of a chain of the store. */
export interface SchedulableChain {
  id: string;
  name: string;
  scope?: string;
  sharedId?: string;
}

export const SCHEDULE_INTERVALS = [
  { value: "every_1h", label: "Every hour" },
  { value: "every_4h", label: "Every 4 hours" },
  { value: "every_1d", label: "Every day" },
  { value: "every_7d", label: "Every week" },
] as const;

const DEFAULT_INTERVAL = "every_1d";
const UNITS: Record<string, [string, string]> = { s: ["second", "seconds"], m: ["minute", "minutes"], h: ["hour", "hours"], d: ["day", "days"] };

/** An interval in words: "every_4h" reads "every 4 hours", "every_1h" "every hour", "every_7d" "every week". */
export function intervalText(expr: string): string {
  const known = SCHEDULE_INTERVALS.find((i) => i.value === expr);
  if (known) return known.label.toLowerCase();
  const parts = /^every_(\d+)([smhd])$/.exec(expr);
  if (!parts) return expr;
  const [one, many] = UNITS[parts[2]];
  return parts[1] === "1" ? `every ${one}` : `every ${parts[1]} ${many}`;
}

/** The line under a schedule's chain: its interval, then its last run and result when it has them. */
export function scheduleLine(s: Pick<ChainSchedule, "cron_expr" | "last_run_at" | "last_run_status">): string {
  let line = intervalText(s.cron_expr);
  if (s.last_run_at) line += ` · Last: ${s.last_run_at.slice(0, 16).replace("T", " ")}`;
  if (s.last_run_status) line += ` · Result: ${s.last_run_status.replaceAll("_", " ")}`;
  return line;
}

const isShared = (c: SchedulableChain) => c.scope === "shared";

function chainOf(schedule: ChainSchedule, chains: readonly SchedulableChain[]): SchedulableChain | undefined {
  return schedule.chain_source === "shared" ? chains.find((c) => c.sharedId === schedule.chain_id) : chains.find((c) => c.id === schedule.chain_id);
}

export function ScheduledChainsPanel({ chains }: { chains: readonly SchedulableChain[] }) {
  const [schedules, setSchedules] = useState<ChainSchedule[]>([]);
  const [error, setError] = useState("");
  const [formOpen, setFormOpen] = useState(false);
  const addButton = useRef<HTMLButtonElement>(null);
  const [chainId, setChainId] = useState("");
  const [interval, setIntervalExpr] = useState<string>(DEFAULT_INTERVAL);

  const load = useCallback(async () => {
    try {
      setSchedules(await invoke("list_chain_schedules"));
    } catch (e) {
      setError(errorText(e));
    }
  }, []);

  // Read again whenever a scheduled run is claimed or reported, so that its state and switch are current.
  const runChanges = useScheduleRunChanges((s) => s.count);
  useEffect(() => {
    void load();
  }, [load, runChanges]);

  const closeForm = () => {
    setFormOpen(false);
    setChainId("");
    setIntervalExpr(DEFAULT_INTERVAL);
  };

  const schedule = async () => {
    const chain = chains.find((c) => c.id === chainId);
    if (!chain) {
      setError("Chain not found");
      return;
    }
    try {
      await invoke("save_chain_schedule", {
        schedule: {
          id: newUuidV4(),
          chain_id: isShared(chain) && chain.sharedId ? chain.sharedId : chain.id,
          chain_source: isShared(chain) ? "shared" : "local",
          cron_expr: interval,
          enabled: true,
          last_run_at: null,
          last_run_status: null,
          next_run_at: null,
          created_at: nowIso(),
          created_by: null,
        },
      });
      closeForm();
      setError("");
      await load();
    } catch (e) {
      setError(errorText(e));
    }
  };

  /** A change of one schedule, then the list again; a refusal shows in the error box. */
  const change = async (call: () => Promise<null>) => {
    try {
      await call();
    } catch (e) {
      setError(errorText(e));
    }
    await load();
  };

  const nameOf = (schedule: ChainSchedule) => chainOf(schedule, chains)?.name ?? `(missing chain ${schedule.chain_id})`;
  const removal = useConfirmFirst((schedule: ChainSchedule) => ({
    title: "Remove schedule",
    subject: nameOf(schedule),
    message: "The chain will no longer run on its own. The chain itself is kept.",
    confirmLabel: "Remove",
    run: async () => {
      await invoke("delete_chain_schedule", { id: schedule.id });
      await load();
    },
  }));

  return (
    <section className="card hv-settings__card" data-testid="settings-card-scheduled-chains">
      <div className="hv-settings__card-head">
        <h3 className="hv-settings__title">Scheduled chains</h3>
        {!formOpen && (
          <button ref={addButton} type="button" className="btn" onClick={() => setFormOpen(true)}>
            + Add schedule
          </button>
        )}
      </div>
      <p className="hv-settings__hint">
        Scheduled chains run unattended, without your confirmations. Only chains that just open screens run this way: one with a pause, a click, a
        field or a branch is reported as needing an operator and runs nothing. Chains that change data deserve care: build them as graph actions and
        try them by hand first.
      </p>
      {error && (
        <pre className="cl-error-box" role="alert" data-testid="schedule-error">
          {error}
        </pre>
      )}

      {formOpen && (
        <ScheduleForm
          chains={chains}
          chainId={chainId}
          interval={interval}
          opener={addButton}
          onChain={setChainId}
          onInterval={setIntervalExpr}
          onSchedule={() => void schedule()}
          onCancel={() => {
            closeForm();
            setError("");
          }}
        />
      )}

      {schedules.length === 0 && !formOpen && <p className="hv-settings__line">No scheduled chains. Click &quot;+ Add schedule&quot; to create one.</p>}
      {schedules.length > 0 && (
        <ul className="cl-list" data-testid="schedule-list">
          {schedules.map((s) => (
            <li key={s.id} className={s.enabled ? "cl-list__item" : "cl-list__item cl-list__item--off"} data-testid="schedule-row">
              <div className="cl-list__main">
                <div className="cl-list__name">{nameOf(s)}</div>
                <div className="cl-list__meta cl-list__meta--caps">{scheduleLine(s)}</div>
              </div>
              <div className="cl-list__actions">
                <button type="button" className="btn" aria-pressed={s.enabled} onClick={() => void change(() => invoke("toggle_chain_schedule", { id: s.id, enabled: !s.enabled }))}>
                  {s.enabled ? "Enabled" : "Disabled"}
                </button>
                <button type="button" className="btn btn-danger" onClick={() => removal.ask(s)}>
                  Remove
                </button>
              </div>
            </li>
          ))}
        </ul>
      )}
      {removal.dialog}
    </section>
  );
}

interface ScheduleFormProps {
  chains: readonly SchedulableChain[];
  chainId: string;
  interval: string;
  /** "+ Add schedule", which the form stands in for while it shows. */
  opener: RefObject<HTMLButtonElement>;
  onChain(id: string): void;
  onInterval(expr: string): void;
  onSchedule(): void;
  onCancel(): void;
}

/** The new schedule's row: it opens on the chain list and Escape closes it. */
function ScheduleForm({ chains, chainId, interval, opener, onChain, onInterval, onSchedule, onCancel }: ScheduleFormProps) {
  const root = useInlineForm<HTMLDivElement>(onCancel, opener);
  return (
    <div ref={root} className="cl-form cl-form__row" data-testid="schedule-form">
      <label className="hv-field cl-form__grow">
        <span className="hv-field__label">Chain</span>
        <select value={chainId} onChange={(e) => onChain(e.target.value)}>
          <option value="">Select a chain…</option>
          {chains.map((c) => (
            <option key={c.id} value={c.id}>
              {isShared(c) ? `${c.name} (shared)` : c.name}
            </option>
          ))}
        </select>
      </label>
      <label className="hv-field">
        <span className="hv-field__label">Interval</span>
        <select value={interval} onChange={(e) => onInterval(e.target.value)}>
          {SCHEDULE_INTERVALS.map((i) => (
            <option key={i.value} value={i.value}>
              {i.label}
            </option>
          ))}
        </select>
      </label>
      <button type="button" className="btn btn-primary" disabled={chainId === ""} onClick={onSchedule}>
        Schedule
      </button>
      <button type="button" className="btn" onClick={onCancel}>
        Cancel
      </button>
    </div>
  );
}
