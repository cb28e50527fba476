// An export node saves one entity's list as a CSV file.
import { SelectInput } from "./fields";
import { stored, writeMember, type EditorProps } from "./member";
import { EXPORT_ENTITIES, EXPORT_FORMATS } from "./options";

export function ExportEditor(props: EditorProps) {
  const c = props.node.config?.export;
  const current = { format: stored(c?.format, "csv"), entity: stored(c?.entity, "customers") };
  const write = (patch: Partial<typeof current>) => writeMember(props, "export", { ...current, ...patch });
  return (
    <>
      <SelectInput label="Format" value={current.format} choices={EXPORT_FORMATS} onChange={(format) => write({ format })} />
      <SelectInput label="Entity" value={current.entity} choices={EXPORT_ENTITIES} onChange={(entity) => write({ entity })} />
    </>
  );
}
