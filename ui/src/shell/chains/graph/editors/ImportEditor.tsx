// An import node sends the CSV file dropped on it to one of the import commands; the editor picks which.
import { Note, SelectInput } from "./fields";
import { stored, writeMember, type EditorProps } from "./member";
import { IMPORT_ENTITIES } from "./options";

export function ImportEditor(props: EditorProps) {
  const c = props.node.config?.import;
  const entity = stored(c?.entity, "customers");
  const files = props.node.files ?? [];
  return (
    <>
      <SelectInput
        label="Import as"
        value={entity}
        choices={IMPORT_ENTITIES}
        // The attached file's text stays with the node whatever it is imported as.
        onChange={(next) => writeMember(props, "import", { ...(c ?? {}), entity: next, csvData: stored(c?.csvData, "") })}
      />
      <Note>{files.length > 0 ? `File: ${files.join(", ")}` : "Drop a CSV file on the node to attach it."}</Note>
    </>
  );
}
