// One customer purchase order with its lines: move, complete and the history of a line, and the order
// printed to PDF with the company heading.
import { useState } from "react";
import { errorText } from "../../lib/bridge";
import type { PoLine } from "../../production/commands";
import { formatMoney } from "../../lib/format";
import { savePdfAndOpen } from "../../kit/savePdfAndOpen";
import { useCompanyStore } from "../../master_data/companyStore";
import { useCustomerPoStore } from "../customerPoStore";
import { toast } from "../../stores/toastStore";
import { dateText, lineCountText, poFileName, stationText } from "./customerPos";
import { CustomerPoList, StatusBadge } from "./CustomerPoList";
import { LineHistoryDialog } from "./LineHistoryDialog";
import { MoveLineDialog } from "./MoveLineDialog";
import { purchaseOrderDocument } from "./CustomerPoDocument";
import "./customerPos.css";

export function CustomerPoDetail() {
  const { selectedOrder: order, loading, moveLine, completeLine, getLineHistory } = useCustomerPoStore();
  const company = useCompanyStore((s) => s.company);
  const [moving, setMoving] = useState<PoLine | null>(null);
  const [historyOf, setHistoryOf] = useState<string | null>(null);
  const [printing, setPrinting] = useState(false);

  // The dialogs stay open while the order reloads after a move.
  const dialogs = (
    <>
      {moving && (
        <MoveLineDialog line={moving} onMove={(lineId, to) => moveLine(lineId, to, "operator")} onClose={() => setMoving(null)} />
      )}
      {historyOf && <LineHistoryDialog lineId={historyOf} load={getLineHistory} onClose={() => setHistoryOf(null)} />}
    </>
  );
  if (!order) return <div className="lpo-placeholder">Select a purchase order to view details</div>;
  if (loading)
    return (
      <>
        <div className="lpo-centre">Loading...</div>
        {dialogs}
      </>
    );

  const lines = order.lines;

  const complete = async (lineId: string) => {
    try {
      await completeLine(lineId);
    } catch (e) {
      window.alert(`Failed to complete line: ${errorText(e)}`);
    }
  };

  const print = async () => {
    if (!company) return;
    setPrinting(true);
    try {
      await savePdfAndOpen(purchaseOrderDocument(company, order), poFileName(order.po_number), "purchase_order_pdf");
    } catch (e) {
      toast.error(`PDF failed: ${errorText(e)}`);
    } finally {
      setPrinting(false);
    }
  };

  return (
    <div className="lpo-detail" data-testid="legacy-po-detail">
      <div className="card lpo-head">
        <div>
          <div className="lpo-head__number mono">{String(order.po_number ?? "")}</div>
          <div className="lpo-secondary lpo-head__sub">
            Entry: {dateText(order.entry_date)} · {lineCountText(order.line_count)}
          </div>
        </div>
        <div className="lpo-head__right">
          <button type="button" className="btn" disabled={printing} onClick={() => void print()}>
            {printing ? "..." : "PDF"}
          </button>
          <div className="lpo-head__total">{formatMoney(order.total)}</div>
          <StatusBadge status={order.status} good="open" other="grey" />
        </div>
      </div>
      <div className="card lpo-card">
        <div className="card-header">Order Lines</div>
        <table className="lpo-table">
          <thead>
            <tr>
              <th>Line ID</th>
              <th>Station</th>
              <th>Promise Date</th>
              <th className="lpo-num">Resale</th>
              <th className="lpo-num">Cost</th>
              <th>Status</th>
              <th className="lpo-centre-cell">Actions</th>
            </tr>
          </thead>
          <tbody>
            {lines.length === 0 && (
              <tr>
                <td colSpan={7} className="lpo-empty">
                  No order lines
                </td>
              </tr>
            )}
            {lines.map((line) => {
              const id = String(line.id);
              const done = line.status === "completed";
              return (
                <tr key={id} data-testid="line-row">
                  <td className="mono">{String(line.ordline_id ?? "")}</td>
                  <td>
                    <span className="lpo-chip">{stationText(line)}</span>
                  </td>
                  <td className="lpo-secondary">{dateText(line.promise_date)}</td>
                  <td className="lpo-num">{formatMoney(line.ext_resale)}</td>
                  <td className="lpo-num lpo-secondary">{formatMoney(line.ext_cost)}</td>
                  <td>
                    <StatusBadge status={line.status} good="completed" other="blue" />
                  </td>
                  <td className="lpo-actions">
                    {!done && (
                      <button type="button" className="btn lpo-small" onClick={() => setMoving(line)}>
                        Move
                      </button>
                    )}
                    {!done && (
                      <button type="button" className="btn lpo-small" onClick={() => void complete(id)}>
                        Complete
                      </button>
                    )}
                    <button type="button" className="btn lpo-small" onClick={() => setHistoryOf(id)}>
                      History
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {dialogs}
    </div>
  );
}

/** The view "orders": the list, and beside it the selected order. */
export function CustomerPoView() {
  const selectedOrderId = useCustomerPoStore((s) => s.selectedOrderId);
  const selectOrder = useCustomerPoStore((s) => s.selectOrder);
  return (
    <div className="lpo-view" data-testid="legacy-po-view">
      <div className={selectedOrderId ? "lpo-pane lpo-pane--left lpo-pane--narrow" : "lpo-pane lpo-pane--left"}>
        <CustomerPoList />
      </div>
      {selectedOrderId && (
        <div className="lpo-pane lpo-pane--right">
          <div className="lpo-close-row">
            <button type="button" className="lpo-close" onClick={() => void selectOrder(null)}>
              Close
            </button>
          </div>
          <CustomerPoDetail />
        </div>
      )}
    </div>
  );
}
