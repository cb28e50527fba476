// A navigate node opens one page of the program.
import { SelectInput } from "./fields";
import type { EditorProps } from "./member";
import { NODE_VIEWS, SELECT_PAGE } from "./options";

export function NavigateEditor({ node, onChange }: EditorProps) {
  return (
    <SelectInput
      label="Navigate to"
      value={node.view ?? ""}
      choices={NODE_VIEWS}
      placeholder={SELECT_PAGE}
      onChange={(view) => onChange({ view: view === "" ? undefined : view })}
    />
  );
}
