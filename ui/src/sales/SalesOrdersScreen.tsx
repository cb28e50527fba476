// The sales orders view: the searchable list with its note counts, the new order dialog and the CSV export,
// and beside the list the selected order's detail.
import { useEffect, useMemo, useState, type MouseEvent } from "react";
import { exportAndOpen } from "../lib/exportFile";
import { dateText, formatMoney } from "../lib/format";
import { useCanEdit } from "../access/permissions";
import { StatusBadge } from "../records/DetailBlocks";
import { NoteCountBadge, useNoteCounts, type NoteCounts } from "../records/NoteCountBadge";
import { ListHeader, RecordTable, SearchForm, SplitPanes, type Column } from "../records/RecordList";
import { copyEntry, openRowMenu } from "../kit/ContextMenu";
import { useErpStore } from "../stores/erpStore";
import type { SalesOrderSummary } from "./commands";
import { useSalesOrderStore } from "./salesOrderStore";
import { toast } from "../stores/toastStore";
import { DocumentDialog, freshDocumentForm, orderInput } from "./DocumentDialog";
import { ORDER_STATUS_TONES } from "./SalesBits";
import { SalesOrderDetail } from "./SalesOrderDetail";
import "./sales.css";

const columns = (noteCounts: NoteCounts): readonly Column<SalesOrderSummary>[] => [
  {
    header: "Order #",
    className: "rec-code",
    cell: (o) => (
      <>
        <span className="mono">{o.order_number}</span>
        <NoteCountBadge count={noteCounts[o.id]} variant="tag" />
      </>
    ),
  },
  // Beside a narrow detail the date and then the customer give way; the detail shows both.
  { header: "Customer", className: "rec-yield-2", cell: (o) => <span className="rec-name">{o.customer_name}</span> },
  { header: "Date", className: "rec-code rec-yield-1", cell: (o) => dateText(o.created_at) },
  { header: "Total", className: "rec-num", cell: (o) => formatMoney(o.total) },
  { header: "Status", cell: (o) => <StatusBadge status={o.status} colours={ORDER_STATUS_TONES} /> },
];

export function SalesOrdersScreen() {
  const { orders, selectedOrder, search, loading, error, setSearch, fetchOrders, selectOrder } = useSalesOrderStore();
  const mayEdit = useCanEdit();
  const noteCounts = useNoteCounts("sales_order");
  const listColumns = useMemo(() => columns(noteCounts), [noteCounts]);
  const [creating, setCreating] = useState(false);
  const [form, setForm] = useState(freshDocumentForm);
  const navId = useErpStore((s) => (s.currentView === "sales_orders" ? s.selectedEntityId : null));

  useEffect(() => {
    void useSalesOrderStore.getState().fetchOrders();
  }, []);

  // An order named by another screen opens once the list holds orders.
  const count = orders.length;
  useEffect(() => {
    if (!navId || count === 0) return;
    if (useSalesOrderStore.getState().selectedOrder?.id !== navId) void useSalesOrderStore.getState().selectOrder(navId);
  }, [navId, count]);

  const close = () => {
    useErpStore.getState().clearSelectedEntity();
    void selectOrder(null);
  };

  // The dialog refuses a missing customer at the field; a refusal of the command stays in the dialog.
  const create = async () => {
    const id = await useSalesOrderStore.getState().createOrder(orderInput(form));
    setCreating(false);
    setForm(freshDocumentForm());
    toast.success("Sales order created");
    if (id) await useSalesOrderStore.getState().selectOrder(id);
  };

  const rowMenu = (event: MouseEvent, row: SalesOrderSummary) =>
    openRowMenu(event, [copyEntry(row.order_number), { label: "Select", action: () => void selectOrder(row.id) }]);

  const list = (
    <>
      <div className="sales-eyebrow hv-pn">§ 2.01 Sales Orders</div>
      <ListHeader title="Sales Orders">
        <span className="sales-count" data-testid="on-file">
          {count} on file
        </span>
        {mayEdit && (
          <button type="button" className="btn btn-primary" data-cl-action="so-new" data-new-record onClick={() => setCreating(true)}>
            + New Order
          </button>
        )}
        <button type="button" className="btn" onClick={() => void exportAndOpen("export_sales_orders_csv", (message) => toast.error(message))}>
          Export CSV
        </button>
        <button type="button" className="btn" onClick={() => void fetchOrders()}>
          Refresh
        </button>
      </ListHeader>
      <SearchForm placeholder="Search by order #, customer…" value={search} onChange={setSearch} onSubmit={() => void fetchOrders()} />
      {error && (
        <div className="rec-error" role="alert">
          <b>Errata</b> {error}
        </div>
      )}
      <div className="sales-list">
        <RecordTable
          columns={listColumns}
          rows={orders}
          rowId={(r) => r.id}
          inactive={() => false}
          selectedId={selectedOrder?.id}
          onSelect={(r) => void selectOrder(r.id)}
          onRowMenu={rowMenu}
          loading={loading}
          loadingText="Loading…"
          emptyText="No sales orders on file"
        />
      </div>
    </>
  );

  return (
    <>
      <SplitPanes list={list} detail={selectedOrder ? <SalesOrderDetail /> : null} onClose={close} />
      {creating && <DocumentDialog kind="order" form={form} onChange={setForm} onSubmit={create} onClose={() => setCreating(false)} />}
    </>
  );
}
