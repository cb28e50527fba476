// The order lines of a sales order, quote or purchase order action, kept in the "lines" param as the JSON
// text of an array of line objects. Text that is no such array is never overwritten by the editor: it is
// shown raw, to be corrected by hand.
import { useEffect, useState } from "react";
import { errorText, invoke } from "../../../../lib/bridge";
import { isJsonObject } from "../../../../lib/storage";
import type { PartListItem } from "../../../../master_data/commands";
import type { PurchaseUnits } from "../../../../purchasing/commands";
import { qtyText } from "../../../../purchasing/poView";
import { Note, NumberText, SelectInput, TextInput, numberChars } from "./fields";
import { partChoices, useRecords } from "./recordLists";

export const UNREADABLE_LINES = "Saved lines could not be read. Correct the saved JSON to restore the line editor.";

type Line = Record<string, unknown>;

/** The saved lines, or null when the text is not an array of objects. An empty text is no lines. */
export function readLines(text: string): Line[] | null {
  if (text.trim() === "") return [];
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) && value.every(isJsonObject) ? (value as Line[]) : null;
  } catch {
    return null;
  }
}

interface LineKeys {
  qty: string;
  price: string;
  priceLabel: string;
}
const SALES_KEYS: LineKeys = { qty: "qty", price: "unit_price", priceLabel: "Unit price" };
const PURCHASE_KEYS: LineKeys = { qty: "qty_ordered", price: "unit_cost", priceLabel: "Unit cost" };

export interface LineEditorProps {
  command: string;
  value: string;
  onChange(value: string): void;
}

export function LineEditor({ command, value, onChange }: LineEditorProps) {
  const purchase = command === "create_native_po";
  const keys = purchase ? PURCHASE_KEYS : SALES_KEYS;
  const parts = useRecords("parts");
  const lines = readLines(value);
  if (lines === null) {
    return (
      <div className="cl-cfg__lines">
        <Note error>{UNREADABLE_LINES}</Note>
        <TextInput label="Saved lines (JSON)" multiline value={value} onChange={onChange} />
      </div>
    );
  }
  const write = (next: Line[]) => onChange(JSON.stringify(next));
  const change = (index: number, line: Line) => write(lines.map((l, i) => (i === index ? line : l)));
  return (
    <div className="cl-cfg__lines">
      {lines.map((line, i) => (
        <LineRow
          key={i}
          index={i}
          line={line}
          keys={keys}
          purchase={purchase}
          parts={parts}
          onChange={(next) => change(i, next)}
          onRemove={() => write(lines.filter((_, j) => j !== i))}
        />
      ))}
      <button type="button" className="btn cl-cfg__add" onClick={() => write([...lines, { description: "", [keys.qty]: 1, [keys.price]: 0 }])}>
        Add order line
      </button>
    </div>
  );
}

const text = (v: unknown): string => (typeof v === "string" ? v : typeof v === "number" ? String(v) : "");

interface LineRowProps {
  index: number;
  line: Line;
  keys: LineKeys;
  purchase: boolean;
  parts: readonly PartListItem[];
  onChange(line: Line): void;
  onRemove(): void;
}

function LineRow({ index, line, keys, purchase, parts, onChange, onRemove }: LineRowProps) {
  const partId = text(line.part_id);
  const choosePart = (id: string) => {
    const { part_id: _old, ...rest } = line;
    if (id === "") return onChange(rest);
    const part = parts.find((p) => String(p.id) === id);
    const description = part ? text(part.description) || text(part.part_number) : text(line.description);
    onChange({ ...rest, part_id: id, description });
  };
  const number = index + 1;
  return (
    <fieldset className="cl-cfg__line">
      <legend className="cl-cfg__line-title">Line {number}</legend>
      <SelectInput
        label="Part (optional)"
        value={partId}
        choices={partChoices(parts, partId)}
        placeholder="Description only"
        unlisted={(id) => `${id} (saved part)`}
        onChange={choosePart}
      />
      <TextInput label="Description" value={text(line.description)} onChange={(description) => onChange({ ...line, description })} />
      <div className="cl-cfg__row">
        <LineNumber label="Quantity" value={line[keys.qty]} onChange={(v) => onChange({ ...line, [keys.qty]: v })} />
        <LineNumber label={keys.priceLabel} value={line[keys.price]} onChange={(v) => onChange({ ...line, [keys.price]: v })} />
      </div>
      {purchase && partId !== "" && <PurchaseUnitsNote partId={partId} />}
      <button type="button" className="btn cl-cfg__remove" onClick={onRemove}>
        Remove line {number}
      </button>
    </fieldset>
  );
}

const DECIMAL = /^-?(?:\d+\.?\d*|\.\d+)$/;

/** A line's quantity or price: stored as a JSON number once the text reads as one, else as the text
 *  itself, which the run refuses with its own message rather than the editor guessing a number. */
function LineNumber({ label, value, onChange }: { label: string; value: unknown; onChange(value: number | string): void }) {
  const [typed, setTyped] = useState(text(value));
  useEffect(() => {
    setTyped((shown) => (DECIMAL.test(shown) && Number(shown) === value ? shown : text(value)));
  }, [value]);
  return (
    <NumberText
      label={label}
      value={typed}
      onChange={(next) => {
        const clean = numberChars(next);
        setTyped(clean);
        onChange(DECIMAL.test(clean) ? Number(clean) : clean);
      }}
    />
  );
}

/** How a purchase line's part is bought, as the part is set up now. */
function PurchaseUnitsNote({ partId }: { partId: string }) {
  const [state, setState] = useState<{ partId: string; units?: PurchaseUnits; error?: string } | null>(null);
  useEffect(() => {
    let live = true;
    invoke("get_purchase_units", { partId }).then(
      (units) => live && setState({ partId, units }),
      (e) => live && setState({ partId, error: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, [partId]);
  if (!state || state.partId !== partId) return null;
  if (state.error !== undefined) return <Note error testId="purchase-units">{state.error}</Note>;
  const u = state.units!;
  return (
    <Note testId="purchase-units">
      {`Quantity and cost use ${u.purchase_uom}. Current setup: 1 ${u.purchase_uom} = ${qtyText(u.stock_per_purchase)} ${u.stock_uom}. The order uses the part setup at execution.`}
    </Note>
  );
}
