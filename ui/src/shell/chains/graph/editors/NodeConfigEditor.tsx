// The inspector's "Configuration" section: the editor of the node's type. Every editor writes the whole
// member of its type (or the node's view and field) back through `onChange` as soon as a value changes.
import type { ComponentType } from "react";
import { ActionEditor } from "./ActionEditor";
import { ApprovalEditor } from "./ApprovalEditor";
import { ArchiveEditor } from "./ArchiveEditor";
import { ConditionEditor } from "./ConditionEditor";
import { DelayEditor } from "./DelayEditor";
import { ExportEditor } from "./ExportEditor";
import { FieldEditor } from "./FieldEditor";
import { Explanation } from "./fields";
import { ImportEditor } from "./ImportEditor";
import { LoopEditor } from "./LoopEditor";
import type { EditorProps } from "./member";
import { NavigateEditor } from "./NavigateEditor";
import { NotifyEditor } from "./NotifyEditor";
import { ScanEditor } from "./ScanEditor";
import { WaitEditor } from "./WaitEditor";
import "./editors.css";

export type NodeConfigEditorProps = EditorProps;

const EDITORS: Readonly<Record<string, ComponentType<EditorProps>>> = {
  navigate: NavigateEditor,
  field: FieldEditor,
  action: ActionEditor,
  condition: ConditionEditor,
  import: ImportEditor,
  export: ExportEditor,
  archive: ArchiveEditor,
  delay: DelayEditor,
  notify: NotifyEditor,
  approval: ApprovalEditor,
  loop: LoopEditor,
  scan: ScanEditor,
  wait: WaitEditor,
};

/** What the node types without settings do. */
export const FIXED_EXPLANATIONS: Readonly<Record<string, string>> = {
  split2: "Passes its data on to both outputs, A and B; each branch runs on its own.",
  split3: "Passes its data on to all three outputs, A, B and C; each branch runs on its own.",
  merge: "Joins branches: it runs when a branch leading into it ran, and hands on the data of its inputs together (where two share a field, the later connection wins).",
  stop: "Ends this branch: nothing connected after it runs.",
};

export function NodeConfigEditor({ node, onChange }: NodeConfigEditorProps) {
  const Editor = Object.prototype.hasOwnProperty.call(EDITORS, node.type) ? EDITORS[node.type] : undefined;
  const fixed = FIXED_EXPLANATIONS[node.type];
  return (
    <div className="cl-cfg" data-testid="node-config">
      {Editor ? (
        // A fresh editor for every node, so nothing typed into one shows up in another.
        <Editor key={node.id} node={node} onChange={onChange} />
      ) : (
        <Explanation>{fixed ?? `A ${node.type} node has no settings.`}</Explanation>
      )}
    </div>
  );
}
