// The bills of materials: the searchable list, the new-BOM form, and one BOM's detail with its
// multi-level tree and its material explosion.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { errorText } from "../../lib/bridge";
import type { BomDetail, BomSummary, BomTreeRow, CreateBomInput, MaterialRequirement } from "../../production/commands";
import { useCanEdit } from "../../access/permissions";
import { useConfirmFirst } from "../../kit/dialogs";
import { useBomStore } from "../bomStore";
import { usePartStore } from "../../master_data/partStore";
import { toast } from "../../stores/toastStore";
import { BomDetailCard } from "./BomDetailCard";
import { BomTreeCard } from "./BomTreeCard";
import { EmptyRow } from "./cards";
import { costPerUnitText, formatMoney, formatQty, orDash } from "./bomView";
import { ExplosionCard } from "./ExplosionCard";
import { NewBomDialog } from "./NewBomDialog";
import "./boms.css";

export function BomsScreen() {
  const { boms, search, loading, error, setSearch, fetchBoms, createBom, deleteBom, getBomDetail, getBomTree, explodeBom } = useBomStore();
  const parts = usePartStore((s) => s.parts);
  const fetchParts = usePartStore((s) => s.fetchParts);
  const mayEdit = useCanEdit();

  const [detail, setDetail] = useState<BomDetail | null>(null);
  const [tree, setTree] = useState<BomTreeRow[] | null>(null);
  const [explosion, setExplosion] = useState<MaterialRequirement[] | null>(null);
  const [treeLoading, setTreeLoading] = useState(false);
  const [explosionLoading, setExplosionLoading] = useState(false);
  const [creating, setCreating] = useState(false);
  // The BOM shown; an answer that arrives after another BOM was opened (or the detail closed) is dropped.
  const shownId = useRef<string | null>(null);

  useEffect(() => {
    void fetchBoms();
    void fetchParts();
  }, [fetchBoms, fetchParts]);

  const show = (bom: BomDetail | null) => {
    shownId.current = bom ? bom.id : null;
    setDetail(bom);
    setTree(null);
    setExplosion(null);
    setTreeLoading(false);
    setExplosionLoading(false);
  };

  const open = async (id: string) => {
    shownId.current = id;
    try {
      const bom = await getBomDetail(id);
      if (shownId.current === id) show(bom);
    } catch (e) {
      toast.error(errorText(e));
    }
  };

  // One call for the shown BOM: its rows go to `done`, its failure to an error notice, both only while
  // that BOM is still the one shown.
  const loadFor = async <T,>(fetch: (id: string) => Promise<T[]>, setLoading: (on: boolean) => void, done: (rows: T[]) => void) => {
    const id = shownId.current;
    if (!id) return;
    setLoading(true);
    try {
      const rows = await fetch(id);
      if (shownId.current === id) done(rows);
    } catch (e) {
      if (shownId.current === id) toast.error(errorText(e));
    } finally {
      if (shownId.current === id) setLoading(false);
    }
  };
  const loadTree = () => loadFor(getBomTree, setTreeLoading, setTree);
  // The build quantity is the BOM's own yield.
  const buildQty = detail?.qty_produced ?? 1;
  const loadExplosion = () => loadFor((id) => explodeBom(id, buildQty), setExplosionLoading, setExplosion);

  // The new BOM is said and opened.
  const create = async (input: CreateBomInput) => {
    const made = await createBom(input);
    if (!made) return;
    toast.success(`BOM ${made.bom_number} created`);
    void open(made.id);
  };

  const deletion = useConfirmFirst((bom: BomSummary) => ({
    title: "Delete BOM",
    subject: `${bom.bom_number} — ${bom.output_part_number}`,
    message: "This BOM and all its lines will be permanently deleted. Are you sure?",
    confirmLabel: "Delete",
    run: async () => {
      await deleteBom(bom.id);
      show(null);
    },
  }));

  const submitSearch = (e: FormEvent) => {
    e.preventDefault();
    void fetchBoms();
  };

  return (
    <div className="bom-screen">
      <section className="card">
        <div className="bom-header">
          <h2 className="bom-header__title">Bills of Materials</h2>
          <div className="bom-card__actions">
            {mayEdit && (
              <button type="button" className="btn btn-primary" data-new-record onClick={() => setCreating(true)}>
                + New BOM
              </button>
            )}
            <button type="button" className="btn" onClick={() => void fetchBoms()}>
              Refresh
            </button>
          </div>
        </div>
        <form className="bom-search" role="search" onSubmit={submitSearch}>
          <input type="text" aria-label="Search BOMs..." placeholder="Search BOMs..." value={search} onChange={(e) => setSearch(e.target.value)} />
          <button type="submit" className="btn">
            Search
          </button>
        </form>
        {error && (
          <div className="bom-error" role="alert">
            {error}
          </div>
        )}
        <table className="bom-list">
          <thead>
            <tr>
              <th>BOM #</th>
              <th>Output Part</th>
              <th>Description</th>
              <th className="bom-num">Qty Produced</th>
              <th className="bom-num">Components</th>
              <th className="bom-num">Total Cost</th>
              <th className="bom-num">Cost / Unit</th>
              {mayEdit && <th aria-label="Actions" />}
            </tr>
          </thead>
          <tbody>
            {boms.length === 0 && <EmptyRow span={mayEdit ? 8 : 7} text={loading ? "Loading..." : 'No BOMs yet. Click "+ New BOM" to create one.'} />}
            {boms.map((b) => (
              <tr
                key={b.id}
                data-testid="bom-row"
                data-demo-id={b.id}
                data-selected={detail?.id === b.id || undefined}
                onClick={() => void open(b.id)}
              >
                <td className="mono">{b.bom_number}</td>
                <td>{b.output_part_number}</td>
                <td>{orDash(b.output_part_description)}</td>
                <td className="bom-num">{formatQty(b.qty_produced)}</td>
                <td className="bom-num">{formatQty(b.line_count)}</td>
                <td className="bom-num">{formatMoney(b.total_cost)}</td>
                <td className="bom-num">{costPerUnitText(b.total_cost, b.qty_produced)}</td>
                {mayEdit && (
                  <td className="bom-actions">
                    <button
                      type="button"
                      className="btn btn-danger"
                      onClick={(e) => {
                        e.stopPropagation();
                        deletion.ask(b);
                      }}
                    >
                      Delete
                    </button>
                  </td>
                )}
              </tr>
            ))}
          </tbody>
        </table>
      </section>

      {detail && (
        <BomDetailCard
          bom={detail}
          treeLoading={treeLoading}
          explosionLoading={explosionLoading}
          onTree={() => void loadTree()}
          onExplode={() => void loadExplosion()}
          onClose={() => show(null)}
        />
      )}
      {detail && tree && <BomTreeCard rows={tree} onHide={() => setTree(null)} />}
      {detail && explosion && <ExplosionCard rows={explosion} onHide={() => setExplosion(null)} />}

      {creating && <NewBomDialog parts={parts} onCreate={create} onClose={() => setCreating(false)} />}
      {deletion.dialog}
    </div>
  );
}
