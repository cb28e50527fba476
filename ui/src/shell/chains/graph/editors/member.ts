// What every node editor is given, and the one way it writes its settings back.
import type { GraphNode, NodeConfig } from "../../../../chains/types";

export interface EditorProps {
  node: GraphNode;
  /** Merges these members into the node (`config`, `view`, `fieldId`). */
  onChange: (patch: Partial<Pick<GraphNode, "config" | "view" | "fieldId">>) => void;
}

/** Writes the whole member of one type, keeping the node's other members. */
export function writeMember<K extends keyof NodeConfig>(props: EditorProps, key: K, member: NonNullable<NodeConfig[K]>): void {
  props.onChange({ config: { ...(props.node.config ?? {}), [key]: member } });
}

/** A stored text, or the fallback when it is missing or not text. */
export const stored = (value: unknown, fallback: string): string => (typeof value === "string" ? value : fallback);
