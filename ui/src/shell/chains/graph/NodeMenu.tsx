// The menu a right click opens on a node: rename, duplicate, select downstream, clear its connections,
// inspect, explain its type, delete.
import type { GraphEdge, GraphNode } from "../../../chains/types";
import { clearConnections, deleteNodes, duplicateNode, inspectNode, selectDownstream } from "./graphActions";
import { touching, type Point } from "./graphRules";

interface Props {
  node: GraphNode;
  edges: readonly GraphEdge[];
  /** Where the menu opens, in screen pixels from the canvas's corner. */
  at: Point;
  onRename(node: GraphNode): void;
  onExplain(type: string): void;
  onClose(): void;
}

export function NodeMenu({ node, edges, at, onRename, onExplain, onClose }: Props) {
  const items = [
    ["Rename", () => onRename(node)],
    ["Duplicate", () => duplicateNode(node.id)],
    ["Select Downstream", () => selectDownstream(node.id)],
    [`Clear Connections (${touching(edges, node.id).length})`, () => clearConnections(node.id)],
    ["Inspect", () => inspectNode(node.id)],
    ["? How does this work?", () => onExplain(node.type)],
    ["Delete", () => deleteNodes([node.id])],
  ] as const;
  return (
    <div className="cl-graph__menu" role="menu" style={{ left: at.x, top: at.y }} onMouseDown={(e) => e.stopPropagation()}>
      {items.map(([label, act]) => (
        <button
          key={label}
          type="button"
          role="menuitem"
          className={label === "Delete" ? "cl-graph__menu-item cl-graph__menu-item--danger" : "cl-graph__menu-item"}
          onClick={() => {
            onClose();
            act();
          }}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
