// The scheduled work orders on a time line: one row and one bar each, week marks and a dashed line for
// today. It only draws; nothing on it opens anything. It scrolls so that today is in the middle, and the
// column of work order numbers at its left stays in sight while the time line scrolls under it.
import { useLayoutEffect, useMemo, useRef } from "react";
import { BAR_HEIGHT, HEADER_HEIGHT, LABEL_PAD, LABEL_WIDTH, ROW_HEIGHT, WEEK_LABEL_GAP, layoutGantt, scrollForToday, type GanttBar, type GanttRow } from "./ganttLayout";

export interface WorkOrderGanttProps {
  rows: readonly GanttRow[];
}

const fill = (colour: string) => ({ fill: colour });
const stroke = (colour: string) => ({ stroke: colour });

/** A bar's work order number: white inside the bar, in the text colour beside a bar too short to hold it. */
function BarLabel({ bar }: { bar: GanttBar }) {
  const common = { y: bar.y + 22, fontSize: 10, fontWeight: 500, pointerEvents: "none", "data-testid": "gantt-bar-label" } as const;
  if (bar.label === "inside")
    return (
      <text x={bar.x + LABEL_PAD} {...common} style={fill("#ffffff")}>
        {bar.row.wo_number}
      </text>
    );
  const after = bar.label === "after";
  return (
    <text x={after ? bar.x + bar.width + LABEL_PAD : bar.x - LABEL_PAD} textAnchor={after ? "start" : "end"} {...common} style={fill("var(--text-primary)")}>
      {bar.row.wo_number}
    </text>
  );
}

/** A row's stripe (every second row) and the rule under it, across the width given. */
function RowRule({ bar, odd, width }: { bar: GanttBar; odd: boolean; width: number }) {
  return (
    <>
      {odd && <rect x={0} y={bar.y} width={width} height={ROW_HEIGHT} opacity={0.3} style={fill("var(--bg-tertiary)")} />}
      <line x1={0} y1={bar.y + ROW_HEIGHT} x2={width} y2={bar.y + ROW_HEIGHT} strokeWidth={0.5} style={stroke("var(--border-primary)")} />
    </>
  );
}

/** The column of work order numbers and their parts, drawn over the chart's left edge. It sticks to the
 *  scrolling box's left side, so each bar's work order stays named wherever the time line is scrolled to. */
function WorkOrderNames({ bars, height }: { bars: readonly GanttBar[]; height: number }) {
  return (
    <svg width={LABEL_WIDTH} height={height} className="wo-gantt__names" data-testid="gantt-names" aria-hidden="true">
      <rect x={0} y={0} width={LABEL_WIDTH} height={height} style={fill("var(--hv-c-surface)")} />
      <rect x={0} y={0} width={LABEL_WIDTH} height={HEADER_HEIGHT} style={fill("var(--bg-tertiary)")} />
      <text x={12} y={24} fontSize={11} fontWeight={600} style={fill("var(--text-secondary)")}>
        Work Order
      </text>
      <line x1={0} y1={HEADER_HEIGHT} x2={LABEL_WIDTH} y2={HEADER_HEIGHT} strokeWidth={1} style={stroke("var(--border-primary)")} />
      {bars.map((bar, i) => (
        <g key={bar.row.id} data-testid="gantt-name" data-wo={bar.row.wo_number}>
          <RowRule bar={bar} odd={i % 2 === 1} width={LABEL_WIDTH} />
          <text x={12} y={bar.y + 22} fontSize={11} fontWeight={500} style={fill("var(--text-primary)")}>
            {bar.row.wo_number}
          </text>
          <text x={12 + bar.row.wo_number.length * 7 + 8} y={bar.y + 22} fontSize={10} style={fill("var(--hv-c-muted-text)")}>
            {bar.row.output_part_number}
          </text>
        </g>
      ))}
      <line x1={LABEL_WIDTH - 0.5} y1={0} x2={LABEL_WIDTH - 0.5} y2={height} strokeWidth={1} style={stroke("var(--border-primary)")} />
    </svg>
  );
}

export function WorkOrderGantt({ rows }: WorkOrderGanttProps) {
  const layout = useMemo(() => layoutGantt(rows), [rows]);
  const scroller = useRef<HTMLDivElement>(null);
  const beginTime = layout.begin.getTime();

  useLayoutEffect(() => {
    const box = scroller.current;
    if (box) box.scrollLeft = scrollForToday(layout.todayX, box.clientWidth);
    // Only a new beginning of the range moves the view; other redraws keep where the user scrolled to.
  }, [beginTime, rows.length === 0]);

  if (rows.length === 0) {
    return (
      <section className="card wo-gantt wo-gantt--empty" data-testid="wo-gantt">
        No work orders to display in Gantt view.
      </section>
    );
  }

  const { width, height, todayX, weeks, bars } = layout;
  return (
    <section className="card wo-gantt" data-testid="wo-gantt">
      <div className="wo-gantt__scroll" ref={scroller} data-testid="wo-gantt-scroll">
        <svg width={width} height={height} role="img" aria-label="Work order schedule" className="wo-gantt__svg">
          <rect x={0} y={0} width={width} height={HEADER_HEIGHT} style={fill("var(--bg-tertiary)")} />
          {weeks.map((w) => (
            <g key={w.x} data-testid="gantt-week">
              <line x1={w.x} y1={0} x2={w.x} y2={height} strokeWidth={1} style={stroke("var(--border-primary)")} />
              <text x={w.anchor === "start" ? w.x + WEEK_LABEL_GAP : w.x - WEEK_LABEL_GAP} y={24} textAnchor={w.anchor} fontSize={10} style={fill("var(--hv-c-muted-text)")}>
                {w.label}
              </text>
            </g>
          ))}
          <line x1={0} y1={HEADER_HEIGHT} x2={width} y2={HEADER_HEIGHT} strokeWidth={1} style={stroke("var(--border-primary)")} />
          <line
            data-testid="gantt-today"
            x1={todayX}
            y1={HEADER_HEIGHT}
            x2={todayX}
            y2={height}
            strokeWidth={1.5}
            strokeDasharray="4 2"
            opacity={0.6}
            style={stroke("var(--accent-red)")}
          />
          {bars.map((bar, i) => (
            <g key={bar.row.id} data-testid="gantt-row" data-wo={bar.row.wo_number}>
              <RowRule bar={bar} odd={i % 2 === 1} width={width} />
              <rect
                data-testid="gantt-bar"
                x={bar.x}
                y={bar.y + 4}
                width={bar.width}
                height={BAR_HEIGHT}
                rx={4}
                opacity={0.85}
                style={fill(bar.colour)}
              />
              <BarLabel bar={bar} />
            </g>
          ))}
        </svg>
        <WorkOrderNames bars={bars} height={height} />
      </div>
    </section>
  );
}
