// The pieces of a record's detail panel: the labelled fields in two columns and the figure tiles.
import type { CSSProperties, ReactNode } from "react";
import { orDash } from "../lib/format";
import "./records.css";

export function FieldGrid({ children }: { children: ReactNode }) {
  return <div className="rec-fields">{children}</div>;
}

/** "Label: value", the value a dash when empty; `wide` spans both columns. */
export function Field({ label, value, mono = false, wide = false }: { label: string; value: ReactNode; mono?: boolean; wide?: boolean }) {
  const shown = typeof value === "string" || value === null || value === undefined ? orDash(value) : value;
  return (
    <div className={wide ? "rec-field rec-field--wide" : "rec-field"}>
      <span className="rec-field__label">{label}</span>
      <span className={mono ? "mono" : undefined}>{shown}</span>
    </div>
  );
}

export type Tone = "muted" | "blue" | "orange" | "green" | "red" | "accent" | "plain";

/** A figure under its label. The value keeps to one line: the style sheet sizes its font by its length
 *  (a long category, a large sum) so it fits the tile's width. */
export function StatTile({ label, value, tone = "plain" }: { label: string; value: ReactNode; tone?: Tone }) {
  const length = typeof value === "string" || typeof value === "number" ? String(value).length : null;
  const fit = length ? ({ "--rec-tile-chars": length } as CSSProperties) : undefined;
  return (
    <div className={`hv-stat rec-tile rec-tone--${tone}`} data-testid={`tile-${label}`}>
      <div className="hv-stat__label">{label}</div>
      <div className="hv-stat__value" style={fit}>{value}</div>
    </div>
  );
}

export function Tiles({ children }: { children: ReactNode }) {
  return <div className="rec-tiles">{children}</div>;
}

/** A status badge coloured by the screen's own table of statuses; any other status is muted. */
export function StatusBadge({ status, colours }: { status: string; colours: Record<string, Tone> }) {
  const tone = colours[status] ?? "muted";
  return <span className={`badge rec-status rec-status--${tone}`}>{status}</span>;
}
