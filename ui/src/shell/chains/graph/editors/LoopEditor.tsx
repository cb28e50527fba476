// A loop node goes through the records of one list, optionally filtered.
import { SelectInput } from "./fields";
import { stored, writeMember, type EditorProps } from "./member";
import { LOOP_ENTITIES, LOOP_FILTERS } from "./options";

export function LoopEditor(props: EditorProps) {
  const c = props.node.config?.loop;
  const current = { entity: stored(c?.entity, LOOP_ENTITIES[0].value), filter: stored(c?.filter, "none") };
  const write = (patch: Partial<typeof current>) => writeMember(props, "loop", { ...current, ...patch });
  return (
    <>
      <SelectInput label="Iterate over" value={current.entity} choices={LOOP_ENTITIES} onChange={(entity) => write({ entity })} />
      <SelectInput label="Filter" value={current.filter} choices={LOOP_FILTERS} onChange={(filter) => write({ filter })} />
    </>
  );
}
