// The navigation store: which view the main area shows, for which record, and the sidebar's order and
// favourites (the only two members kept in local storage).
import { create } from "zustand";
import { readJsonArray, writeJson } from "../lib/storage";
import { DEFAULT_NAV_ORDER, isViewId, type ViewId } from "../lib/views";

export const NAV_ORDER_KEY = "quorvalinde-nav-order";
export const NAV_FAVORITES_KEY = "quorvalinde-nav-favorites";

export interface ErpState {
  currentView: ViewId;
  selectedEntityId: string | null;
  sidebarCollapsed: boolean;
  navOrder: ViewId[];
  favoritedViews: ViewId[];
  setView(view: ViewId): void;
  navigateToEntity(view: ViewId, entityId: string): void;
  clearSelectedEntity(): void;
  toggleSidebar(): void;
  /** Stores the whole order, then shows it; throws (and changes nothing) when storage refuses it. */
  reorderNav(order: ViewId[]): void;
  /** Removes the view from the favourites or appends it; throws (and changes nothing) when storage refuses it. */
  toggleFavorite(view: ViewId): void;
}

/** The stored order's known ids in stored order, then every other view in default order. */
export function loadNavOrder(): ViewId[] {
  const stored = (readJsonArray(NAV_ORDER_KEY) ?? []).filter(isViewId);
  return [...stored, ...DEFAULT_NAV_ORDER.filter((v) => !stored.includes(v))];
}

export function loadFavorites(): ViewId[] {
  return (readJsonArray(NAV_FAVORITES_KEY) ?? []).filter(isViewId);
}

export const useErpStore = create<ErpState>()((set, get) => ({
  currentView: "dashboard",
  selectedEntityId: null,
  sidebarCollapsed: false,
  navOrder: loadNavOrder(),
  favoritedViews: loadFavorites(),
  setView: (view) => set({ currentView: view, selectedEntityId: null }),
  navigateToEntity: (view, entityId) => set({ currentView: view, selectedEntityId: entityId }),
  clearSelectedEntity: () => set({ selectedEntityId: null }),
  toggleSidebar: () => set({ sidebarCollapsed: !get().sidebarCollapsed }),
  reorderNav: (order) => {
    writeJson(NAV_ORDER_KEY, order);
    set({ navOrder: order });
  },
  toggleFavorite: (view) => {
    const current = get().favoritedViews;
    const next = current.includes(view) ? current.filter((v) => v !== view) : [...current, view];
    writeJson(NAV_FAVORITES_KEY, next);
    set({ favoritedViews: next });
  },
}));
