// The shop floor's week: open work orders per work center, counted in today's column, on time in blue
// and overdue in red. Every panel on the page starts from the last board fetched by any of them.
import { useEffect, useRef, useState } from "react";
import { errorText, invoke } from "../lib/bridge";
import type { WorkCenterBoard, WorkCenterCell } from "../production/commands";
import { TODAY_COLUMN, TOTAL_ROW, cacheWorkCenterBoard, cachedWorkCenterBoard, cellParts } from "./workCenterBoard";
import "./production.css";

function Cell({ cell, today, total }: { cell: WorkCenterCell | undefined; today: boolean; total: boolean }) {
  const { blue, red } = cellParts(cell);
  const classes = ["wcb-cell"];
  if (total) classes.push("wcb-cell--total");
  if (today) classes.push("wcb-cell--today");
  return (
    <td className={classes.join(" ")} data-testid="wcb-cell">
      {blue === undefined && red === undefined ? (
        <span className="wcb-none">-</span>
      ) : (
        <>
          {blue !== undefined && <span className="wcb-blue">{blue}</span>}
          {blue !== undefined && red !== undefined && <span className="wcb-slash">/</span>}
          {red !== undefined && <span className="wcb-red">{red}</span>}
        </>
      )}
    </td>
  );
}

export function WorkCenterBoardPanel() {
  const [board, setBoard] = useState<WorkCenterBoard | null>(() => cachedWorkCenterBoard());
  const [fetching, setFetching] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const mounted = useRef(true);

  const fetchBoard = async () => {
    setFetching(true);
    setError(null);
    try {
      const fresh = await invoke("fetch_production_board", {});
      cacheWorkCenterBoard(fresh);
      if (mounted.current) setBoard(fresh);
    } catch (e) {
      if (mounted.current) setError(errorText(e));
    } finally {
      if (mounted.current) setFetching(false);
    }
  };

  useEffect(() => {
    mounted.current = true;
    if (!cachedWorkCenterBoard()) void fetchBoard();
    return () => {
      mounted.current = false;
    };
  }, []);

  return (
    <div className="wcb" data-testid="work-center-board">
      <div className="wcb-header">
        <div>
          <h2 className="wcb-title">Production Board</h2>
          {board && (
            <div className="wcb-sub">
              {board.week_label} · Updated {board.generated_at}
            </div>
          )}
        </div>
        <button type="button" className="btn btn-primary wcb-refresh" disabled={fetching} onClick={() => void fetchBoard()}>
          {fetching ? "Fetching..." : "Refresh"}
        </button>
      </div>
      {error && (
        <div className="prod-error" role="alert">
          {error}
        </div>
      )}
      {fetching && !board && <div className="wcb-loading">Loading work orders...</div>}
      {board && (
        <div className="card wcb-card">
          <table className="wcb-table">
            <thead>
              <tr>
                <th className="wcb-head wcb-head--name">Work Center</th>
                {board.weekday_labels.map((label, i) => (
                  <th key={i} className={i === TODAY_COLUMN ? "wcb-head wcb-head--today" : "wcb-head"}>
                    {i === TODAY_COLUMN ? `${label} ●` : label}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {board.row_labels.map((label, r) => {
                const total = label === TOTAL_ROW && r === board.row_labels.length - 1;
                return (
                  <tr key={`${r}-${label}`} data-testid="wcb-row" className={total ? "wcb-row--total" : undefined}>
                    <td className={total ? "wcb-name wcb-name--total" : "wcb-name"}>{label}</td>
                    {(board.grid[label] ?? []).map((cell, i) => (
                      <Cell key={i} cell={cell} today={i === TODAY_COLUMN} total={total} />
                    ))}
                  </tr>
                );
              })}
            </tbody>
          </table>
          <div className="wcb-legend">
            <span>
              <b className="wcb-blue">Blue</b> = On Time / No Due Date
            </span>
            <span>
              <b className="wcb-red">Red</b> = Overdue
            </span>
            <span className="wcb-legend__hint">Set due dates on Work Orders to drive the red/blue split</span>
          </div>
        </div>
      )}
    </div>
  );
}
