// A purchase order's lifecycle: the vendor, the order, how much of each line came in with the part's stock
// and cost as they stand now, and, once all of it arrived, the note that inventory took it.
import { formatMoney, num } from "../../../lib/format";
import { usePartStore } from "../../../stores/partStore";
import type { JsonRecord } from "../../../stores/patterns";
import { wholePercent } from "../flow/flowFigures";
import { linesOf, Message, NumberLine, partLabel, partOf, qty, text, TraceArrow, TraceCard, TraceLine, useFetched } from "./traceParts";

export function PurchaseOrderTrace({ id }: { id: string }) {
  const detail = useFetched("get_native_po_detail", id);
  const parts = usePartStore((s) => s.parts);
  if (detail.loading) return <Message>Loading PO…</Message>;
  if (!detail.value) return <Message failed>Could not load PO detail.</Message>;
  const po = detail.value;
  return (
    <>
      <TraceCard title="Vendor">
        <div className="trace-card__name">{text(po.vendor_name)}</div>
      </TraceCard>
      <TraceArrow label="fulfilled by Purchase Order" />
      <TraceCard title="Purchase Order">
        <NumberLine number={po.po_number} status={po.status} />
        <div className="trace-card__figure">{formatMoney(po.total)}</div>
      </TraceCard>
      <TraceArrow label="line items ordered" />
      <TraceCard title="Line items">
        {linesOf(po).length === 0 && <Message>No lines on this order.</Message>}
        {linesOf(po).map((line) => (
          <PurchaseLine key={String(line.id)} line={line} part={partOf(parts, line.part_id)} />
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

function PurchaseLine({ line, part }: { line: JsonRecord; part: JsonRecord | undefined }) {
  return (
    <TraceLine
      main={partLabel(line)}
      sub={part ? `QOH now: ${qty(part.qoh)} · Avg cost: ${formatMoney(part.avg_cost)}` : undefined}
      figures={[
        `ordered ${qty(line.qty_ordered)}`,
        `received ${qty(line.qty_received)}`,
        `${wholePercent(num(line.qty_received), num(line.qty_ordered))}% received`,
      ]}
    />
  );
}
