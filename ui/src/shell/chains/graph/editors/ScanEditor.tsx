// A scan node reads a barcode or QR code and looks it up in one list by one of its fields.
import { SelectInput } from "./fields";
import { stored, writeMember, type EditorProps } from "./member";
import { SCAN_ENTITIES, SCAN_MATCH_FIELDS, SCAN_TYPES } from "./options";

const firstField = (entity: string): string => SCAN_MATCH_FIELDS[entity]?.[0]?.value ?? "";

export function ScanEditor(props: EditorProps) {
  const c = props.node.config?.scan;
  const lookupEntity = stored(c?.lookupEntity, "parts");
  const current = { scanType: stored(c?.scanType, "barcode"), lookupEntity, lookupField: stored(c?.lookupField, firstField(lookupEntity)) };
  const write = (patch: Partial<typeof current>) => writeMember(props, "scan", { ...current, ...patch });
  return (
    <>
      <SelectInput label="Scan type" value={current.scanType} choices={SCAN_TYPES} onChange={(scanType) => write({ scanType })} />
      <SelectInput
        label="Look up in"
        value={current.lookupEntity}
        choices={SCAN_ENTITIES}
        onChange={(entity) => write({ lookupEntity: entity, lookupField: firstField(entity) })}
      />
      <SelectInput label="Match field" value={current.lookupField} choices={SCAN_MATCH_FIELDS[current.lookupEntity] ?? []} onChange={(lookupField) => write({ lookupField })} />
    </>
  );
}
