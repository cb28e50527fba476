// The charts' tooltip in the theme's colours: a title line over one line per entry, each marked with its
// series' colour (the text stays in the theme's ink, so it reads in every theme).
export interface TooltipEntry {
  name?: string | number;
  value?: unknown;
  color?: string;
  payload?: Record<string, unknown>;
}

export interface ChartTooltipProps {
  /** Filled in by the chart. */
  active?: boolean;
  payload?: readonly TooltipEntry[];
  label?: unknown;
  title?: (label: unknown, payload: readonly TooltipEntry[]) => string | null;
  lines: (payload: readonly TooltipEntry[]) => { text: string; colour?: string }[];
}

export function ChartTooltip({ active, payload, label, title, lines }: ChartTooltipProps) {
  if (!active || !payload || payload.length === 0) return null;
  const heading = title ? title(label, payload) : null;
  return (
    <div className="dash-tooltip" role="tooltip">
      {heading && <div className="dash-tooltip__title">{heading}</div>}
      {lines(payload).map((line, i) => (
        <div key={i} className="dash-tooltip__line">
          {line.colour && <span className="dash-swatch" style={{ background: line.colour }} aria-hidden="true" />}
          {line.text}
        </div>
      ))}
    </div>
  );
}
