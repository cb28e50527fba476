// A field node opens a page and puts the cursor in one of its fields.
import { SelectInput } from "./fields";
import type { EditorProps } from "./member";
import { FOCUS_FIELDS, NODE_VIEWS, SELECT_PAGE } from "./options";

export function FieldEditor({ node, onChange }: EditorProps) {
  const view = node.view ?? "";
  const fieldId = node.fieldId ?? "";
  const write = (v: string, f: string) => onChange({ view: v === "" ? undefined : v, fieldId: f === "" ? undefined : f });
  return (
    <>
      <SelectInput label="On page" value={view} choices={NODE_VIEWS} placeholder={SELECT_PAGE} onChange={(v) => write(v, fieldId)} />
      <SelectInput label="Focus field" value={fieldId} choices={FOCUS_FIELDS} placeholder="(select field)" onChange={(f) => write(view, f)} />
    </>
  );
}
