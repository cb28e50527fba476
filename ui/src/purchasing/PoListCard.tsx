// The head of the purchasing screen: the new-order, export, reorder and refresh buttons, the search and
// status filter, the screen's error line and the reorder run's message.
import { useState } from "react";
import { errorText } from "../lib/bridge";
import { exportAndOpen } from "../lib/exportFile";
import { ErrorBanner, ListHeader, SearchForm } from "../records/RecordList";
import { usePurchaseOrderStore } from "./purchaseOrderStore";
import { PO_STATUS_OPTIONS, reorderMessage } from "./poView";

export interface PoListCardProps {
  canEdit: boolean;
  error: string | null;
  onNew(): void;
}

export function PoListCard({ canEdit, error, onNew }: PoListCardProps) {
  const { search, statusFilter, setSearch, setStatusFilter, fetchPos } = usePurchaseOrderStore();
  const [reorder, setReorder] = useState<string | null>(null);

  const runReorder = async () => {
    setReorder(null);
    try {
      setReorder(reorderMessage(await usePurchaseOrderStore.getState().createReorderPos()));
    } catch (e) {
      setReorder(`Error: ${errorText(e)}`);
    }
  };

  const chooseStatus = (value: string) => {
    setStatusFilter(value);
    void fetchPos();
  };

  return (
    <section className="card">
      <ListHeader title="Purchase Orders">
        <div className="po-header__actions">
          {canEdit && (
            <button type="button" className="btn btn-primary" data-new-record data-cl-action="po-new" onClick={onNew}>
              + New PO
            </button>
          )}
          <button type="button" className="btn" onClick={() => void exportAndOpen("export_native_pos_csv")}>
            Export CSV
          </button>
          {canEdit && (
            <button type="button" className="btn" onClick={() => void runReorder()}>
              Auto-Reorder
            </button>
          )}
          <button type="button" className="btn" onClick={() => void fetchPos()}>
            Refresh
          </button>
        </div>
      </ListHeader>
      <div className="po-filters">
        <SearchForm placeholder="Search POs..." value={search} onChange={setSearch} onSubmit={() => void fetchPos()} />
        <select aria-label="Status" className="hv-field__input po-status-select" value={statusFilter} onChange={(e) => chooseStatus(e.target.value)}>
          {PO_STATUS_OPTIONS.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
      </div>
      <ErrorBanner error={error} />
      {reorder && (
        <div className={reorder.startsWith("Error") ? "po-reorder po-reorder--error" : "po-reorder"} role="status" data-testid="po-reorder">
          {reorder}
        </div>
      )}
    </section>
  );
}
