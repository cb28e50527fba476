// Fiscal periods: adding a month to the list and locking or unlocking it.
import { useEffect, useState } from "react";
import { invoke } from "../lib/bridge";
import type { FiscalPeriod } from "./commands";
import { EmptyRow, ErrorLine, useRunner } from "./ledgerWidgets";
import { MONTHS } from "./ledgerFormat";

/** The list with `period` put in its place (newest first) unless it holds that month already. */
export function withPeriod(list: readonly FiscalPeriod[], period: FiscalPeriod): FiscalPeriod[] {
  if (list.some((p) => p.year === period.year && p.month === period.month)) return [...list];
  return [...list, period].sort((a, b) => b.year - a.year || b.month - a.month);
}

export function PeriodsTab() {
  const [periods, setPeriods] = useState<FiscalPeriod[]>([]);
  const [year, setYear] = useState(String(new Date().getFullYear()));
  const [month, setMonth] = useState("1");
  const [busyId, setBusyId] = useState<string | null>(null);
  const { busy: loading, error, run } = useRunner();

  const refresh = () => run(async () => setPeriods(await invoke("list_fiscal_periods")));
  useEffect(() => {
    void refresh();
  }, []);

  const add = async () => {
    const y = Number.parseInt(year, 10);
    const m = Number.parseInt(month, 10);
    if (!y || !m) return;
    await run(async () => {
      const period = await invoke("set_period_lock", { year: y, month: m, lock: false });
      setPeriods((list) => withPeriod(list, period));
    });
  };

  const toggle = async (p: FiscalPeriod) => {
    setBusyId(p.id);
    await run(async () => {
      const period = await invoke("set_period_lock", { year: p.year, month: p.month, lock: !p.is_locked });
      setPeriods((list) => list.map((q) => (q.id === p.id ? period : q)));
    });
    setBusyId(null);
  };

  return (
    <div className="acct-tab" data-testid="acct-tab-periods">
      <div className="acct-toolbar">
        <label>
          Year
          <input type="number" min={2000} max={2099} value={year} onChange={(e) => setYear(e.target.value)} />
        </label>
        <label>
          Month
          <select value={month} onChange={(e) => setMonth(e.target.value)}>
            {MONTHS.map((name, i) => (
              <option key={name} value={String(i + 1)}>
                {name}
              </option>
            ))}
          </select>
        </label>
        <button type="button" className="btn btn-primary" onClick={() => void add()}>
          Add Period
        </button>
        <button type="button" className="btn" onClick={() => void refresh()}>
          {loading ? "..." : "Refresh"}
        </button>
      </div>
      <ErrorLine text={error} />
      <section className="card">
        <table className="acct-table">
          <thead>
            <tr>
              <th>Period</th>
              <th>Status</th>
              <th>Closed At</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {periods.length === 0 ? (
              <EmptyRow span={4} text="No periods yet. Add a period above to start tracking." />
            ) : (
              periods.map((p) => (
                <tr key={p.id} data-testid="period-row">
                  <td>
                    {MONTHS[p.month - 1] ?? p.month} {p.year}
                  </td>
                  <td>
                    <span className={p.is_locked ? "acct-badge acct-badge--locked" : "acct-badge"}>{p.is_locked ? "Locked" : "Open"}</span>
                  </td>
                  <td>{p.closed_at ? p.closed_at.split("T")[0] : "—"}</td>
                  <td className="acct-actions">
                    <button type="button" className="btn" disabled={busyId === p.id} onClick={() => void toggle(p)}>
                      {busyId === p.id ? "..." : p.is_locked ? "Unlock" : "Lock"}
                    </button>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </section>
    </div>
  );
}
