// A work order's lifecycle: the order, the bill of materials it builds from, each component with what the
// run needs against what is on hand, and the part it makes. A complete or cancelled order needs nothing more:
// its components show what the run took, with no shortage.
import type { BomDetail, PickListLine } from "../../../../production/commands";
import { formatMoney } from "../../../../lib/format";
import { usePartStore } from "../../../../master_data/partStore";
import { useWorkOrderStore } from "../../../../production/workOrderStore";
import { QTY_TOLERANCE } from "../../../../production/woView";
import { Message, NumberLine, partOf, qty, TraceArrow, TraceCard, TraceLine } from "./traceParts";
import { useFetched, type Fetched } from "../../../../kit/useFetched";

export function WorkOrderTrace({ id }: { id: string }) {
  const wo = useWorkOrderStore((s) => s.workOrders.find((w) => w.id === id));
  const bomId = wo?.bom_id || null;
  const picks = useFetched("get_wo_pick_list", wo ? id : null);
  const bom = useFetched("get_bom_detail", bomId);
  const parts = usePartStore((s) => s.parts);
  if (!wo) return <Message>Work order not found.</Message>;
  const output = partOf(parts, wo.output_part_id);
  const outputDescription = bom.value?.output_part_description || (output?.description ?? "");
  return (
    <>
      <TraceCard title="Work Order">
        <NumberLine number={wo.wo_number} status={wo.status} />
        <div className="trace-card__figure">× {qty(wo.qty_to_produce)}</div>
      </TraceCard>
      <TraceArrow label="uses Bill of Materials" />
      <TraceCard title="Bill of Materials">
        <BomBody bomId={bomId} bom={bom} />
      </TraceCard>
      <TraceArrow label="requires components" />
      <TraceCard title="Components">
        <Components picks={picks} closed={wo.status === "complete" || wo.status === "cancelled"} />
      </TraceCard>
      <TraceArrow label="produces output part" />
      <TraceCard title="Output Part">
        <div className="trace-card__number">
          <span className="mono">{wo.output_part_number}</span>
        </div>
        {outputDescription && <div>{outputDescription}</div>}
      </TraceCard>
    </>
  );
}

function BomBody({ bomId, bom }: { bomId: string | null; bom: Fetched<BomDetail> }) {
  if (!bomId) return <Message>No BOM linked</Message>;
  if (bom.loading) return <Message>Loading BOM…</Message>;
  if (!bom.value) return <Message failed>Failed to load BOM details</Message>;
  return (
    <>
      <div className="trace-card__number">
        <span className="mono">{bom.value.bom_number}</span>
      </div>
      {bom.value.description && <div>{bom.value.description}</div>}
      <div className="trace-card__figure">{formatMoney(bom.value.total_cost)}</div>
    </>
  );
}

function Components({ picks, closed }: { picks: Fetched<PickListLine[]>; closed: boolean }) {
  if (picks.loading) return <Message>Loading trace…</Message>;
  if (!Array.isArray(picks.value)) return <Message failed>Could not load the components.{picks.error ? ` ${picks.error}` : ""}</Message>;
  if (picks.value.length === 0) return <Message>No components defined.</Message>;
  return (
    <>
      {picks.value.map((c) => {
        const short = c.shortfall > QTY_TOLERANCE;
        const state = closed ? (
          <span className="trace-ok">nothing to issue</span>
        ) : short ? (
          <span className="trace-short">⚠ short {qty(c.shortfall)}</span>
        ) : (
          <span className="trace-ok">✓ OK</span>
        );
        return (
          <TraceLine
            key={c.component_part_id}
            main={<span className="mono">{c.part_number}</span>}
            sub={c.description ?? ""}
            figures={[`${closed ? "needed" : "need"} ${qty(c.qty_required)}`, `QOH ${qty(c.qoh)}`, state]}
          />
        );
      })}
    </>
  );
}
