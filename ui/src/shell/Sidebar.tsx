// The navigation sidebar: the brand block, the entries in the stored order, and in edit mode the
// drag to reorder (every move is saved at once) and the favourite toggles.
import { useEffect, useRef, useState } from "react";
import { useErpStore } from "../stores/erpStore";
import { DoneIcon, EditIcon, GripIcon, NavIcon, ProductMark } from "../kit/icons";
import { useAppVersion } from "./version";
import { navItem, type NavItem, type ViewId } from "../lib/views";

/** The order with the entry at `from` taken out and put in at `to`. */
export function moveEntry<T>(order: readonly T[], from: number, to: number): T[] {
  const next = [...order];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}

function Brand({ collapsed }: { collapsed: boolean }) {
  const version = useAppVersion();
  return (
    <div className="hv-brand">
      <span className="hv-mark" title="Quorvalinde by Plixa">
        <ProductMark animate />
      </span>
      {!collapsed && (
        <div className="hv-brand__text">
          <div className="hv-brand__name">Quorvalinde</div>
          <div className="hv-brand__line" data-testid="brand-line">
            HV-QUOR-001 · {version === null ? "" : `Rev ${version}`}
          </div>
        </div>
      )}
    </div>
  );
}

interface EntryProps {
  item: NavItem;
  index: number;
  active: boolean;
  collapsed: boolean;
  editing: boolean;
  favourite: boolean;
  dragging: boolean;
  onStartDrag: (index: number) => void;
  onEnter: (index: number) => void;
}

function Entry({ item, index, active, collapsed, editing, favourite, dragging, onStartDrag, onEnter }: EntryProps) {
  const setView = useErpStore((s) => s.setView);
  const toggleFavorite = useErpStore((s) => s.toggleFavorite);
  return (
    <button
      type="button"
      className="nav-btn hv-nav__entry"
      data-view={item.id}
      data-active={!editing && active ? "true" : undefined}
      data-editing={editing ? "true" : undefined}
      data-dragging={dragging ? "true" : undefined}
      aria-current={!editing && active ? "page" : undefined}
      title={collapsed ? item.label : undefined}
      aria-label={collapsed ? item.label : undefined}
      onClick={() => {
        if (!editing) setView(item.id);
      }}
      onMouseDown={(e) => {
        if (!editing || e.button !== 0) return;
        e.preventDefault();
        onStartDrag(index);
      }}
      onMouseEnter={() => onEnter(index)}
    >
      {editing && !collapsed && (
        <span className="hv-nav__grip">
          <GripIcon />
        </span>
      )}
      <NavIcon name={item.icon} />
      {!collapsed && <span className="hv-nav__label">{item.label}</span>}
      {editing && !collapsed && (
        <span
          role="button"
          tabIndex={-1}
          className="hv-nav__fav"
          data-on={favourite ? "true" : undefined}
          aria-pressed={favourite}
          aria-label={favourite ? "Remove from favorites" : "Add to favorites"}
          title={favourite ? "Remove from favorites" : "Add to favorites"}
          onMouseDown={(e) => e.stopPropagation()}
          onClick={(e) => {
            e.stopPropagation();
            try {
              toggleFavorite(item.id);
            } catch {
              // storage refused the list: nothing changed
            }
          }}
        >
          <span className="hv-nav__favbar" />
        </span>
      )}
    </button>
  );
}

export function Sidebar() {
  const collapsed = useErpStore((s) => s.sidebarCollapsed);
  const currentView = useErpStore((s) => s.currentView);
  const navOrder = useErpStore((s) => s.navOrder);
  const favourites = useErpStore((s) => s.favoritedViews);
  const toggleSidebar = useErpStore((s) => s.toggleSidebar);
  const [editing, setEditing] = useState(false);
  const [dragIndex, setDragIndex] = useState<number | null>(null);
  // The drag follows the pointer faster than React redraws: keep the index where the handlers see it at once.
  const drag = useRef<number | null>(null);

  useEffect(() => {
    if (dragIndex === null) return;
    const end = () => {
      drag.current = null;
      setDragIndex(null);
    };
    window.addEventListener("mouseup", end);
    return () => window.removeEventListener("mouseup", end);
  }, [dragIndex]);

  useEffect(() => {
    if (!editing) {
      drag.current = null;
      setDragIndex(null);
    }
  }, [editing]);

  const startDrag = (index: number) => {
    drag.current = index;
    setDragIndex(index);
  };
  const enter = (index: number) => {
    const from = drag.current;
    if (from === null || from === index) return;
    try {
      useErpStore.getState().reorderNav(moveEntry(useErpStore.getState().navOrder, from, index));
    } catch {
      return; // storage refused the order: nothing moved
    }
    drag.current = index;
    setDragIndex(index);
  };

  // An id stored twice is shown twice; an id without a registry entry is skipped.
  const seen = new Map<ViewId, number>();
  const entries = navOrder.flatMap((id, index) => {
    const item = navItem(id);
    if (!item) return [];
    const n = (seen.get(item.id) ?? 0) + 1;
    seen.set(item.id, n);
    return [{ item, index, key: n === 1 ? item.id : `${item.id}#${n}` }];
  });

  return (
    <nav className="hv-sidebar" data-collapsed={collapsed ? "true" : undefined} aria-label="Navigation">
      <Brand collapsed={collapsed} />
      {!collapsed && (
        <div className="hv-nav__section">
          <span className="hv-seclabel">§ Modules</span>
          <button
            type="button"
            className="hv-nav__edit"
            data-on={editing ? "true" : undefined}
            title={editing ? "Done editing" : "Edit navigation order"}
            onClick={() => setEditing(!editing)}
          >
            {editing ? <DoneIcon /> : <EditIcon />}
            {editing ? " Done" : " Edit"}
          </button>
        </div>
      )}
      <div className="hv-nav__list">
        {entries.map(({ item, index, key }) => (
          <Entry
            key={key}
            item={item}
            index={index}
            active={item.id === currentView}
            collapsed={collapsed}
            editing={editing && !collapsed}
            favourite={favourites.includes(item.id)}
            dragging={dragIndex === index}
            onStartDrag={startDrag}
            onEnter={enter}
          />
        ))}
      </div>
      <div className="hv-nav__foot">
        <button type="button" className="hv-nav__collapse" onClick={toggleSidebar}>
          {collapsed ? "»" : "« Collapse"}
        </button>
      </div>
    </nav>
  );
}
