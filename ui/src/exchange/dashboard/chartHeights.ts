// How tall the dashboard's charts are drawn, in pixels, from a module's settings and its number of bars. The
// charts are drawn at these heights, and the stand-in shown while the chart library loads takes the same
// height, so the modules below a chart stay where they are when it is drawn. This file draws nothing: the
// page's start reads it without the chart library.
import { num } from "../../lib/format";

type Settings = Record<string, unknown>;

export const TRENDS_CHART_HEIGHT = 260;

/** How many parts the inventory chart shows: its "Show Top" setting, 10 when unset. */
export const inventoryTopN = (config: Settings) => num(config.topN) || 10;

/** How many customers the top-customers chart shows: its "Show Top" setting, 5 when unset. */
export const topCustomersTopN = (config: Settings) => num(config.topN) || 5;

export const agingChartHeight = (config: Settings) => (config.chartType === "pie" ? 260 : 220);

/** A pie, a bar per part across, or (H-Bar) a row of 32 px per part, at least 200. */
export function inventoryChartHeight(config: Settings, bars = inventoryTopN(config)): number {
  const type = String(config.chartType ?? "bar");
  if (type === "pie") return 280;
  if (type === "hbar") return Math.max(200, bars * 32);
  return 260;
}

/** A row of 36 px per customer, at least 200. */
export const topCustomersChartHeight = (config: Settings, bars = topCustomersTopN(config)) => Math.max(200, bars * 36);
