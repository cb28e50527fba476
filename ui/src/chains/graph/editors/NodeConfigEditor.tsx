// The inspector's "Configuration" section: the editor of the node's type. Every editor writes the whole
// member of its type (or the node's view and field) back through `onChange` as soon as a value changes.
import type { GraphNode } from "../../types";

export interface NodeConfigEditorProps {
  node: GraphNode;
  /** Merges these members into the node (`config`, `view`, `fieldId`). */
  onChange: (patch: Partial<Pick<GraphNode, "config" | "view" | "fieldId">>) => void;
}

export function NodeConfigEditor(_props: NodeConfigEditorProps) {
  return null;
}
