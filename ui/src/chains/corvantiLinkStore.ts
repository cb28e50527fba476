// The chain store: the page's one owner of chains and of linear chain playback. It keeps the chains in
// browser storage, mirrors the whole list to the back end (so the mobile link can serve it), holds the
// recording in progress, the chain being played with its current step, and the values the screens hand to
// a playing chain (its context). Playing steps and running graphs is the runner's (chains/runner.ts).
import { create } from "zustand";
import { conditionHolds } from "./condition";
import { newChainId, UNSORTED, type ChainRecord, type ChainStep, type NewChain } from "./types";
import { invoke } from "../lib/bridge";
import { nowIso } from "../lib/clock";
import { isJsonObject, readJsonArray, writeJson } from "../lib/storage";

export type ChainContext = Record<string, unknown>;
/** A step as the recorder appends it. */
export type RecordedStep = ChainStep;
export type ChainMode = "simple" | "advanced";

export const LINKS_KEY = "quorvalinde-corvanti-links";
export const MODE_KEY = "quorvalinde-corvanti-mode";
export const FAVORITES_KEY = "quorvalinde-corvanti-favorites";
export const MAX_FAVORITES = 4;
export { UNSORTED };

export interface Recording {
  active: boolean;
  steps: ChainStep[];
  startedAt: string | null;
}

export interface CorvantiLinkState {
  links: ChainRecord[];
  recording: Recording;
  activeChainId: string | null;
  activeStepIndex: number;
  mode: ChainMode;
  chainContext: ChainContext;
  /** The context of the linear chain being played; null while none plays. */
  runContext: ChainContext | null;
  isHeadless: boolean;
  chainFavorites: string[];
  drawerOpen: boolean;

  setMode(mode: ChainMode): void;
  setChainContext(values: ChainContext): void;
  getChainContextValue(key: string): unknown;
  clearChainContext(): void;
  toggleFavorite(id: string): void;
  isFavorite(id: string): boolean;
  setDrawerOpen(open: boolean): void;
  addLink(fields: NewChain): ChainRecord;
  removeLink(id: string): void;
  updateLink(id: string, changes: Partial<ChainRecord>): void;
  importLinks(records: readonly ChainRecord[]): void;
  /** Replaces the list in memory only (the shared-library refresh); the next persisting change writes it. */
  replaceLinks(links: ChainRecord[]): void;
  getFolders(): string[];
  getLinksInFolder(folder: string): ChainRecord[];
  startRecording(): void;
  recordStep(step: RecordedStep): void;
  stopRecording(): Recording;
  cancelRecording(): void;
  startChain(id: string): void;
  startChainHeadless(id: string): void;
  /** Moves to the next step; past the last one the chain has played to its end and counts one use. */
  advanceChain(): ChainStep | undefined;
  /** Ends the playing chain as played to its end, counting one use. */
  finishChain(): void;
  stopChain(): void;
  getCurrentStep(): ChainStep | undefined;
}

function readLinks(): ChainRecord[] {
  return (readJsonArray(LINKS_KEY) ?? []).filter(isJsonObject) as unknown as ChainRecord[];
}

function readMode(): ChainMode {
  try {
    return localStorage.getItem(MODE_KEY) === "advanced" ? "advanced" : "simple";
  } catch {
    return "simple";
  }
}

/** The pinned chain ids: the first four of the stored list. */
export function readFavorites(): string[] {
  return (readJsonArray(FAVORITES_KEY) ?? []).filter((id): id is string => typeof id === "string").slice(0, MAX_FAVORITES);
}

function tryWrite(key: string, value: unknown): void {
  try {
    writeJson(key, value);
  } catch (e) {
    console.warn(`[CorvantiLink] could not store ${key}:`, e);
  }
}

const NO_RECORDING: Recording = { active: false, steps: [], startedAt: null };
const IDLE = { activeChainId: null, activeStepIndex: -1, chainContext: {}, runContext: null, isHeadless: false } as const;

export const folderOf = (chain: Pick<ChainRecord, "folder">): string => chain.folder || UNSORTED;

export const useCorvantiLinkStore = create<CorvantiLinkState>()((set, get) => {
  const persist = (links: ChainRecord[]) => {
    set({ links });
    tryWrite(LINKS_KEY, links);
  };
  const find = (id: string | null) => (id === null ? undefined : get().links.find((l) => l.id === id));
  const start = (id: string, headless: boolean) => {
    const chain = find(id);
    if (!chain || !Array.isArray(chain.steps) || chain.steps.length === 0) return;
    set({ activeChainId: id, activeStepIndex: 0, chainContext: {}, runContext: {}, isHeadless: headless });
  };

  // A use is counted when a chain has played to its end, never for one that stopped or was refused.
  const finish = () => {
    const chain = find(get().activeChainId);
    if (chain) get().updateLink(chain.id, { useCount: (chain.useCount ?? 0) + 1 });
    set(IDLE);
  };

  return {
    links: readLinks(),
    recording: NO_RECORDING,
    ...IDLE,
    mode: readMode(),
    chainFavorites: readFavorites(),
    drawerOpen: false,

    setMode: (mode) => {
      set({ mode });
      try {
        localStorage.setItem(MODE_KEY, mode);
      } catch {
        // The mode still holds for this page.
      }
    },
    setChainContext: (values) => {
      if (get().activeChainId === null) return;
      const chainContext = { ...get().chainContext, ...values };
      set({ chainContext, runContext: chainContext });
    },
    getChainContextValue: (key) => get().chainContext[key],
    clearChainContext: () => set({ chainContext: {}, runContext: get().activeChainId === null ? null : {} }),
    toggleFavorite: (id) => {
      const pinned = get().chainFavorites;
      const chainFavorites = pinned.includes(id) ? pinned.filter((f) => f !== id) : [...pinned, id].slice(-MAX_FAVORITES);
      set({ chainFavorites });
      tryWrite(FAVORITES_KEY, chainFavorites);
    },
    isFavorite: (id) => get().chainFavorites.includes(id),
    setDrawerOpen: (drawerOpen) => set({ drawerOpen }),

    addLink: (fields) => {
      const record: ChainRecord = { ...fields, id: newChainId(), createdAt: nowIso(), useCount: 0 };
      persist([...get().links, record]);
      return record;
    },
    removeLink: (id) => persist(get().links.filter((l) => l.id !== id)),
    updateLink: (id, changes) => persist(get().links.map((l) => (l.id === id ? { ...l, ...changes } : l))),
    importLinks: (records) => {
      const taken = new Set(get().links.map((l) => l.name));
      persist([...get().links, ...records.filter((r) => !taken.has(r.name))]);
    },
    replaceLinks: (links) => set({ links }),
    getFolders: () => [...new Set(get().links.map(folderOf))].sort(),
    getLinksInFolder: (folder) => get().links.filter((l) => folderOf(l) === folder),

    startRecording: () => set({ recording: { active: true, steps: [], startedAt: nowIso() } }),
    recordStep: (step) => {
      const recording = get().recording;
      if (recording.active) set({ recording: { ...recording, steps: [...recording.steps, step] } });
    },
    stopRecording: () => {
      const recording = get().recording;
      set({ recording: NO_RECORDING });
      return recording;
    },
    cancelRecording: () => set({ recording: NO_RECORDING }),

    startChain: (id) => start(id, false),
    startChainHeadless: (id) => start(id, true),
    advanceChain: () => {
      const { activeChainId, activeStepIndex, chainContext } = get();
      const chain = find(activeChainId);
      if (!chain) return undefined;
      const steps = chain.steps ?? [];
      let next = activeStepIndex + 1;
      for (const branch of steps[activeStepIndex]?.branches ?? []) {
        if (!conditionHolds(branch.condition, { context: chainContext })) continue;
        if (Number.isInteger(branch.goto) && branch.goto >= 0 && branch.goto < steps.length) next = branch.goto;
        break;
      }
      if (next >= steps.length) {
        finish();
        return undefined;
      }
      set({ activeStepIndex: next });
      return steps[next];
    },
    stopChain: () => set(IDLE),
    finishChain: finish,
    getCurrentStep: () => find(get().activeChainId)?.steps?.[get().activeStepIndex],
  };
});

/** The chains as the mirror sends them: an import node's data (its CSV text) stays on this machine. */
export function mirroredChains(links: readonly ChainRecord[]): ChainRecord[] {
  return links.map((chain) => {
    if (!chain.graph?.nodes.some((n) => n.config?.import)) return chain;
    const nodes = chain.graph.nodes.map((n) =>
      n.config?.import ? { ...n, config: { ...n.config, import: { ...n.config.import, csvData: "" } } } : n,
    );
    return { ...chain, graph: { ...chain.graph, nodes } };
  });
}

// The mirror: the back end's copy of the list (served to a paired mobile device) follows every change.
// A failed call changes nothing; the next change sends the whole list again.
useCorvantiLinkStore.subscribe((state, previous) => {
  if (state.links === previous.links) return;
  invoke("sync_chains", { chainsJson: JSON.stringify(mirroredChains(state.links)) }).catch(() => undefined);
});
