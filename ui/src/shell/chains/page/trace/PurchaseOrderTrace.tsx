// A purchase order's lifecycle: the vendor, the order, how much of each line came in with the part's stock
// and cost as they stand now, and, once all of it arrived, the note that inventory took it.
import type { PartListItem } from "../../../../master_data/commands";
import type { NativePoLine } from "../../../../purchasing/commands";
import { formatMoney } from "../../../../lib/format";
import { usePartStore } from "../../../../master_data/partStore";
import { wholePercent } from "../flow/flowFigures";
import { Message, partLabel, partOf, qty, TraceArrow, TraceCard, TraceLine, TraceOpening } from "./traceParts";
import { useFetched } from "../../../../kit/useFetched";

export function PurchaseOrderTrace({ id }: { id: string }) {
  const detail = useFetched("get_native_po_detail", id);
  const parts = usePartStore((s) => s.parts);
  if (detail.loading) return <Message>Loading PO…</Message>;
  if (!detail.value) return <Message failed>Could not load PO detail.</Message>;
  const po = detail.value;
  return (
    <>
      <TraceOpening party="Vendor" name={po.vendor_name} arrow="fulfilled by Purchase Order" title="Purchase Order" number={po.po_number} status={po.status} total={po.total} />
      <TraceArrow label="line items ordered" />
      <TraceCard title="Line items">
        {po.lines.length === 0 && <Message>No lines on this order.</Message>}
        {po.lines.map((line) => (
          <PurchaseLine key={line.id} line={line} part={partOf(parts, line.part_id)} />
        ))}
      </TraceCard>
      {po.status === "received" && (
        <>
          <TraceArrow label="parts added to inventory" />
          <TraceCard title="Inventory" tone="ok">
            <div>✓ All items received — inventory updated, weighted avg cost recalculated</div>
          </TraceCard>
        </>
      )}
    </>
  );
}

function PurchaseLine({ line, part }: { line: NativePoLine; part: PartListItem | undefined }) {
  return (
    <TraceLine
      main={partLabel(line)}
      sub={
        part && (
          <>
            <span className="trace-keep">QOH now: {qty(part.qoh)}</span> · <span className="trace-keep">Avg cost: {formatMoney(part.avg_cost)}</span>
          </>
        )
      }
      figures={[
        `ordered ${qty(line.qty_ordered)}`,
        `received ${qty(line.qty_received)}`,
        `${wholePercent(line.qty_received, line.qty_ordered)}% received`,
      ]}
    />
  );
}
