// The customer purchase orders with their status filter.
import { useEffect } from "react";
import { formatMoney } from "../../lib/format";
import { useCustomerPoStore } from "../customerPoStore";
import { dateText, stampText } from "./customerPos";

/** A status badge: green for the `good` status, else grey (orders) or blue (lines). */
export function StatusBadge({ status, good, other }: { status: unknown; good: string; other: "grey" | "blue" }) {
  const text = String(status ?? "");
  return <span className={`lpo-badge lpo-badge--${text === good ? "green" : other}`}>{text}</span>;
}

export function CustomerPoList() {
  const { orders, statusFilter, loading, error, selectedOrderId, fetchOrders, setStatusFilter, selectOrder } = useCustomerPoStore();

  useEffect(() => {
    void fetchOrders();
  }, [fetchOrders]);

  return (
    <div className="lpo-list" data-testid="legacy-po-list">
      <div className="lpo-header">
        <h2 className="lpo-header__title">Purchase Orders</h2>
        <div className="lpo-header__tools">
          <select
            aria-label="Status"
            className="lpo-select"
            value={statusFilter ?? "all"}
            onChange={(e) => setStatusFilter(e.target.value === "all" ? null : e.target.value)}
          >
            <option value="all">All Status</option>
            <option value="open">Open</option>
            <option value="closed">Closed</option>
          </select>
          <button type="button" className="btn" onClick={() => void fetchOrders()}>
            Refresh
          </button>
        </div>
      </div>
      {error && (
        <div className="lpo-error" role="alert">
          {error}
        </div>
      )}
      <div className="card lpo-card">
        <table className="lpo-table">
          <thead>
            <tr>
              <th>PO Number</th>
              <th className="lpo-num">Total</th>
              <th>Entry Date</th>
              <th className="lpo-centre-cell">Lines</th>
              <th>Status</th>
              <th>Updated</th>
            </tr>
          </thead>
          <tbody>
            {orders.length === 0 && (
              <tr>
                <td colSpan={6} className="lpo-empty">
                  {loading ? "Loading..." : "No purchase orders yet"}
                </td>
              </tr>
            )}
            {orders.map((po) => (
              <tr
                key={String(po.id)}
                data-testid="po-row"
                data-selected={po.id === selectedOrderId || undefined}
                onClick={() => void selectOrder(String(po.id))}
              >
                <td className="mono lpo-strong">{String(po.po_number ?? "")}</td>
                <td className="lpo-num">{formatMoney(po.total)}</td>
                <td className="lpo-secondary">{dateText(po.entry_date)}</td>
                <td className="lpo-centre-cell">{String(po.line_count ?? 0)}</td>
                <td>
                  <StatusBadge status={po.status} good="open" other="grey" />
                </td>
                <td className="lpo-updated">{stampText(po.updated_at)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}
