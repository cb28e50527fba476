// The mixer's layout: how many panels show and which view each of the four positions holds.
// Stored whole under "quorvalinde-mixer" after every change; positions beyond the count keep their choice.
export const MIXER_KEY = "quorvalinde-mixer";

export type PanelCount = 2 | 3 | 4;

export interface MixerSetting {
  count: PanelCount;
  /** The view of each position; a text outside the mixer's list shows an empty panel. */
  panels: string[];
}

export const DEFAULT_MIXER: Readonly<MixerSetting> = {
  count: 2,
  panels: ["dashboard", "sales_orders", "invoices", "customers"],
};

const isCount = (v: unknown): v is PanelCount => v === 2 || v === 3 || v === 4;

/** The stored members laid over the defaults; anything unreadable keeps its default. */
export function loadMixerSetting(): MixerSetting {
  const setting: MixerSetting = { count: DEFAULT_MIXER.count, panels: [...DEFAULT_MIXER.panels] };
  try {
    const raw = localStorage.getItem(MIXER_KEY);
    const stored: unknown = raw === null ? null : JSON.parse(raw);
    if (!stored || typeof stored !== "object" || Array.isArray(stored)) return setting;
    const { count, panels } = stored as { count?: unknown; panels?: unknown };
    if (isCount(count)) setting.count = count;
    if (Array.isArray(panels)) setting.panels = panels.map((p) => (typeof p === "string" ? p : ""));
  } catch {
    // not JSON: the defaults
  }
  return setting;
}

export function saveMixerSetting(setting: MixerSetting): void {
  try {
    localStorage.setItem(MIXER_KEY, JSON.stringify({ count: setting.count, panels: setting.panels }));
  } catch {
    // a refused write keeps the layout for this visit only
  }
}
