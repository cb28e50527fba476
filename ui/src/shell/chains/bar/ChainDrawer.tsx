// The drawer of all chains above the bar: search, the chains grouped by folder and sorted by use, pins,
// QR codes, and the exchange of chains as JSON.
import { useState } from "react";
import { useCorvantiLinkStore, folderOf } from "../../../chains/corvantiLinkStore";
import { exportChains, type ChainRecord } from "../../../chains/types";
import { personaColour, personaTag } from "./chainBar";
import { ImportDialog } from "./ImportDialog";

function matches(chain: ChainRecord, search: string): boolean {
  const q = search.toLowerCase();
  return [chain.name, chain.description, chain.persona, chain.folder].some((t) => typeof t === "string" && t.toLowerCase().includes(q));
}

export function ChainDrawer({ onRun, onQr }: { onRun: (chain: ChainRecord) => void; onQr: (chain: ChainRecord) => void }) {
  const links = useCorvantiLinkStore((s) => s.links);
  const favorites = useCorvantiLinkStore((s) => s.chainFavorites);
  const [search, setSearch] = useState("");
  const [importing, setImporting] = useState(false);
  const close = () => useCorvantiLinkStore.getState().setDrawerOpen(false);

  const shown = links.filter((c) => matches(c, search)).sort((a, b) => (b.useCount ?? 0) - (a.useCount ?? 0));
  const groups = new Map<string, ChainRecord[]>();
  for (const chain of shown) groups.set(folderOf(chain), [...(groups.get(folderOf(chain)) ?? []), chain]);
  const folders = [...groups.keys()].sort();

  const copyAll = () => {
    try {
      void navigator.clipboard?.writeText(exportChains(links)).catch(() => undefined);
    } catch {
      // A page without clipboard access copies nothing.
    }
  };

  return (
    <section className="cl-drawer" data-cl-bar="" data-testid="chain-drawer" aria-label="All chains">
      <header className="cl-drawer__head">
        <span className="cl-drawer__title">§ All Chains · {links.length}</span>
        <input
          className="cl-drawer__search"
          autoFocus
          value={search}
          placeholder="Search name, folder, persona…"
          aria-label="Search chains"
          onChange={(e) => setSearch(e.target.value)}
        />
        <button type="button" className="cl-bar__btn" title="Copy all saved chains as JSON to the clipboard" onClick={copyAll}>
          EXPORT
        </button>
        <button type="button" className="cl-bar__btn" title="Paste JSON to import chains from another install" onClick={() => setImporting(true)}>
          IMPORT
        </button>
        <button type="button" className="cl-bar__btn cl-bar__icon" title="Close drawer" onClick={close}>
          ✕
        </button>
      </header>
      <div className="cl-drawer__body">
        {shown.length === 0 && search !== "" && <p className="cl-drawer__none">No chains match &quot;{search}&quot;</p>}
        {folders.map((folder) => (
          <div key={folder} className="cl-drawer__group">
            <h4 className="cl-drawer__folder">
              {folder} · {groups.get(folder)!.length}
            </h4>
            <ul>
              {groups.get(folder)!.map((chain) => {
                const pinned = favorites.includes(chain.id);
                return (
                  <li key={chain.id} className="cl-drawer__row" data-testid="drawer-chain">
                    <button
                      type="button"
                      className="cl-drawer__run"
                      onClick={() => {
                        close();
                        onRun(chain);
                      }}
                    >
                      <span className="cl-persona" style={{ color: personaColour(chain.persona) }}>
                        {personaTag(chain.persona)}
                      </span>
                      <span className="cl-drawer__name">{chain.name}</span>
                      <span className="cl-bar__uses">{chain.useCount ?? 0}x</span>
                    </button>
                    <button
                      type="button"
                      className="cl-bar__qr"
                      title={pinned ? "Unpin from bar" : "Pin to bar (max 4)"}
                      aria-pressed={pinned}
                      onClick={() => useCorvantiLinkStore.getState().toggleFavorite(chain.id)}
                    >
                      {pinned ? "★" : "☆"}
                    </button>
                    <button type="button" className="cl-bar__qr" title="Show QR code for this chain" onClick={() => onQr(chain)}>
                      ▦
                    </button>
                  </li>
                );
              })}
            </ul>
          </div>
        ))}
      </div>
      {importing && <ImportDialog onClose={() => setImporting(false)} />}
    </section>
  );
}
