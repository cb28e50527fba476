// What the orders screen computes from the back end's records: dates, line counts, history texts and
// the file name of the printed order.
import type { HistoryEntry, PoLine } from "../../production/commands";
import { safeBaseName } from "../../lib/pdf";

export { dateText, stampText } from "../../lib/format";

/** "1 line", "0 lines", "2 lines". */
export function lineCountText(count: unknown): string {
  const n = typeof count === "number" ? count : 0;
  return `${n} line${n === 1 ? "" : "s"}`;
}

/** The station a line shows on screen: its label, else its id, else a dash. */
export function stationText(line: Pick<PoLine, "station_label" | "station_id">): string {
  const label = typeof line.station_label === "string" ? line.station_label : "";
  const id = typeof line.station_id === "string" ? line.station_id : "";
  return label || id || "—";
}

/** The back end refuses a move with the stations' ids; a person knows them by their labels. Other texts are
 *  shown as they came. */
export function moveRefusalText(message: string, stations: { id: string; label: string }[]): string {
  const refused = /^Invalid station transition: '(.*)' -> '(.*)'$/.exec(message);
  if (!refused) return message;
  const label = (id: string) => stations.find((s) => s.id === id)?.label || id;
  return `The workflow does not allow a line to move from ${label(refused[1])} to ${label(refused[2])}.`;
}

/** "OrderLineMoved" reads "Order Line Moved". */
export function eventTypeText(type: string): string {
  return type.replace(/([A-Z])/g, " $1").trim();
}

const field = (data: Record<string, unknown>, key: string) => {
  const v = data[key];
  return v === undefined || v === null ? "" : String(v);
};

/** One line of what happened, by event type. */
export function historyDescription(entry: HistoryEntry): string {
  const data = entry.event_data ?? {};
  switch (entry.event_type) {
    case "OrderLineCreated":
      return `Created at ${field(data, "station_id") || "unknown"}`;
    case "OrderLineMoved":
      return `${field(data, "from_station")} -> ${field(data, "to_station")}`;
    case "OrderLinePromiseDateUpdated":
      return `${field(data, "old_date") || "none"} -> ${field(data, "new_date")}`;
    case "OrderLineCompleted":
      return "Marked complete";
    default:
      return JSON.stringify(data);
  }
}

/** The date, a space and the time up to the first "." (the whole rest when none); nothing without "T". */
export function historyTime(createdAt: string): string {
  const cut = createdAt.indexOf("T");
  if (cut === -1) return createdAt;
  const rest = createdAt.slice(cut + 1);
  const dot = rest.indexOf(".");
  return `${createdAt.slice(0, cut)} ${dot === -1 ? rest : rest.slice(0, dot)}`;
}

/** The printed order's file name: a safe base name of the PO number followed by ".pdf". */
export function poFileName(poNumber: unknown): string {
  return `${safeBaseName(typeof poNumber === "string" ? poNumber : "", "purchase-order")}.pdf`;
}
