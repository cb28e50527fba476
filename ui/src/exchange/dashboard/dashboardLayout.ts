// The dashboard's layout: which modules it shows, in which order, and the settings of the four
// configurable ones. Stored under "plixa-erp-dashboard-modules" and "plixa-erp-dashboard-configs";
// the loaders keep only known module ids (in stored order) and lay each stored module setting over
// its defaults.
import { create } from "zustand";
import { isJsonObject, readJsonArray, writeJson } from "../../lib/storage";

export const DASHBOARD_MODULES_KEY = "plixa-erp-dashboard-modules";
export const DASHBOARD_CONFIGS_KEY = "plixa-erp-dashboard-configs";

/** The dashboard's catalogue of modules, in this order. */
export const DASHBOARD_MODULES = [
  { id: "kpis", label: "KPI Cards" },
  { id: "quick-actions", label: "Quick Actions" },
  { id: "trends", label: "Business Trends" },
  { id: "recent-so", label: "Recent Sales Orders" },
  { id: "ar-aging", label: "AR Aging (Cards)" },
  { id: "ar-aging-chart", label: "AR Aging (Chart)" },
  { id: "board", label: "Production Board" },
  { id: "low-stock", label: "Low Stock Alerts" },
  { id: "inventory-chart", label: "Inventory Value Chart" },
  { id: "top-customers", label: "Top Customers Chart" },
] as const;

export type DashboardModuleId = (typeof DASHBOARD_MODULES)[number]["id"];

export const DEFAULT_ACTIVE_MODULES: readonly string[] = ["kpis", "quick-actions", "trends", "board"];

export type ModuleConfigs = Record<string, Record<string, unknown>>;

export const DEFAULT_MODULE_CONFIGS: Readonly<ModuleConfigs> = {
  trends: { chartType: "line", months: 12, showRevenue: true, showCosts: true, showPayments: true },
  "inventory-chart": { chartType: "bar", topN: 10 },
  "top-customers": { topN: 5 },
  "ar-aging-chart": { chartType: "bar" },
};

const KNOWN_MODULES = new Set<string>(DASHBOARD_MODULES.map((m) => m.id));

export function defaultModuleConfigs(): ModuleConfigs {
  return Object.fromEntries(Object.entries(DEFAULT_MODULE_CONFIGS).map(([id, c]) => [id, { ...c }]));
}

export function loadActiveModules(): string[] {
  const stored = readJsonArray(DASHBOARD_MODULES_KEY);
  if (stored === null) return [...DEFAULT_ACTIVE_MODULES];
  return stored.filter((id): id is string => typeof id === "string" && KNOWN_MODULES.has(id));
}

export function loadModuleConfigs(): ModuleConfigs {
  const configs = defaultModuleConfigs();
  try {
    const raw = localStorage.getItem(DASHBOARD_CONFIGS_KEY);
    const stored: unknown = raw === null ? null : JSON.parse(raw);
    if (isJsonObject(stored)) {
      for (const [id, config] of Object.entries(stored)) {
        if (id in configs && isJsonObject(config)) configs[id] = { ...configs[id], ...config };
      }
    }
  } catch {
    // not JSON: the defaults
  }
  return configs;
}

export interface DashboardLayoutState {
  activeModules: string[];
  moduleConfigs: ModuleConfigs;
  /** Stores and shows a module list as it is given. */
  setActiveModules(modules: string[]): void;
  /** Stores and shows the module settings as they are given. */
  setModuleConfigs(configs: ModuleConfigs): void;
  /** Appends a module; one already shown is left where it is. */
  addModule(id: string): void;
  removeModule(id: string): void;
  /** Swaps a module with its neighbour above (-1) or below (+1); nothing happens at either end. */
  moveModule(id: string, step: -1 | 1): void;
  /** Lays the given settings over the module's current ones. */
  updateModuleConfig(id: string, config: Record<string, unknown>): void;
}

export const useDashboardLayoutStore = create<DashboardLayoutState>()((set, get) => ({
  activeModules: loadActiveModules(),
  moduleConfigs: loadModuleConfigs(),
  setActiveModules: (modules) => {
    writeJson(DASHBOARD_MODULES_KEY, modules);
    set({ activeModules: modules });
  },
  setModuleConfigs: (configs) => {
    writeJson(DASHBOARD_CONFIGS_KEY, configs);
    set({ moduleConfigs: configs });
  },
  addModule: (id) => {
    const modules = get().activeModules;
    if (!modules.includes(id)) get().setActiveModules([...modules, id]);
  },
  removeModule: (id) => get().setActiveModules(get().activeModules.filter((m) => m !== id)),
  moveModule: (id, step) => {
    const modules = [...get().activeModules];
    const at = modules.indexOf(id);
    const to = at + step;
    if (at < 0 || to < 0 || to >= modules.length) return;
    [modules[at], modules[to]] = [modules[to], modules[at]];
    get().setActiveModules(modules);
  },
  updateModuleConfig: (id, config) => {
    const configs = get().moduleConfigs;
    get().setModuleConfigs({ ...configs, [id]: { ...configs[id], ...config } });
  },
}));

/** A module's settings, its defaults under whatever is stored. */
export function moduleConfig(configs: ModuleConfigs, id: string): Record<string, unknown> {
  return { ...DEFAULT_MODULE_CONFIGS[id], ...configs[id] };
}

/** Counts the dashboard's "Refresh" presses: a module that fetches its own figures fetches them again on each. */
export const useDashboardRefresh = create<{ tick: number; refresh(): void }>()((set, get) => ({
  tick: 0,
  refresh: () => set({ tick: get().tick + 1 }),
}));
