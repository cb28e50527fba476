// The canvas's connections: each edge as a curve with its arrow and label (hovered, it turns red with a
// "×" and a click deletes it), the connection being drawn, and the ghost's auto-connection.
import { useState } from "react";
import type { GraphEdge, GraphNode } from "../../../chains/types";
import { deleteEdge } from "./graphActions";
import { edgeGeometry, portPoint } from "./graphRules";

interface Props {
  edges: readonly GraphEdge[];
  byId: ReadonlyMap<string, GraphNode>;
  /** Paths drawn dashed over the edges: a connection being drawn, a ghost's auto-connection. */
  pending: readonly (string | null | undefined)[];
}

export function GraphEdges({ edges, byId, pending }: Props) {
  const [hoverEdge, setHoverEdge] = useState<string | null>(null);
  return (
    <svg className="cl-graph__edges" width="1" height="1">
      {edges.map((edge) => {
        const from = byId.get(edge.fromNode);
        const to = byId.get(edge.toNode);
        if (!from || !to) return null;
        const g = edgeGeometry(portPoint(from, edge.fromPort, "right"), portPoint(to, edge.toPort, "left"));
        const hot = hoverEdge === edge.id;
        return (
          <g key={edge.id} className={hot ? "cl-graph__edge cl-graph__edge--hot" : "cl-graph__edge"} data-testid="graph-edge" data-edge-id={edge.id}>
            <path d={g.path} className="cl-graph__edge-line" />
            <polygon points={g.arrow} className="cl-graph__edge-arrow" />
            {edge.label ? (
              <text x={g.mid.x} y={g.mid.y - 6} className="cl-graph__edge-label" textAnchor="middle">
                {edge.label}
              </text>
            ) : null}
            {hot ? (
              <text x={g.mid.x} y={g.mid.y + 5} className="cl-graph__edge-x" textAnchor="middle">
                ×
              </text>
            ) : null}
            <path
              d={g.path}
              className="cl-graph__edge-hit"
              onMouseEnter={() => setHoverEdge(edge.id)}
              onMouseLeave={() => setHoverEdge(null)}
              onMouseDown={(e) => e.stopPropagation()}
              onClick={() => {
                setHoverEdge(null);
                deleteEdge(edge.id);
              }}
            />
          </g>
        );
      })}
      {pending.map((path, i) => (path ? <path key={i} d={path} className="cl-graph__pending" /> : null))}
    </svg>
  );
}
