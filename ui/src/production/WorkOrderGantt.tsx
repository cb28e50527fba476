// The scheduled work orders on a time line: one row and one bar each, week marks and a dashed line for
// today. It only draws; nothing on it opens anything. It scrolls so that today is in the middle.
import { useLayoutEffect, useMemo, useRef } from "react";
import { BAR_HEIGHT, HEADER_HEIGHT, LABEL_WIDTH, ROW_HEIGHT, layoutGantt, scrollForToday, type GanttBar, type GanttRow } from "./ganttLayout";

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
      <text x={bar.x + 6} {...common} style={fill("#ffffff")}>
        {bar.row.wo_number}
      </text>
    );
  const after = bar.label === "after";
  return (
    <text x={after ? bar.x + bar.width + 6 : bar.x - 6} textAnchor={after ? "start" : "end"} {...common} style={fill("var(--text-primary)")}>
      {bar.row.wo_number}
    </text>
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
          <text x={12} y={24} fontSize={11} fontWeight={600} style={fill("var(--text-secondary)")}>
            Work Order
          </text>
          {weeks.map((w) => (
            <g key={w.x} data-testid="gantt-week">
              <line x1={w.x} y1={0} x2={w.x} y2={height} strokeWidth={1} style={stroke("var(--border-primary)")} />
              <text x={w.anchor === "start" ? w.x + 4 : w.x - 4} y={24} textAnchor={w.anchor} fontSize={10} style={fill("var(--hv-c-muted-text)")}>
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
              {i % 2 === 1 && <rect x={0} y={bar.y} width={width} height={ROW_HEIGHT} opacity={0.3} style={fill("var(--bg-tertiary)")} />}
              <line x1={0} y1={bar.y + ROW_HEIGHT} x2={width} y2={bar.y + ROW_HEIGHT} strokeWidth={0.5} style={stroke("var(--border-primary)")} />
              <text x={12} y={bar.y + 22} fontSize={11} fontWeight={500} style={fill("var(--text-primary)")}>
                {bar.row.wo_number}
              </text>
              <text x={12 + bar.row.wo_number.length * 7 + 8} y={bar.y + 22} fontSize={10} style={fill("var(--hv-c-muted-text)")}>
                {bar.row.output_part_number}
              </text>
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
          <line x1={LABEL_WIDTH} y1={0} x2={LABEL_WIDTH} y2={height} strokeWidth={1} style={stroke("var(--border-primary)")} />
        </svg>
      </div>
    </section>
  );
}
