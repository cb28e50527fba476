// One node on the canvas: its icon and label (or the field renaming it), its status dot, what it holds
// (attached files, a condition, TRACE on a failure) and its ports.
import type { DragEvent, MouseEvent as ReactMouseEvent } from "react";
import { NODE_TYPE_INFO, isNodeType, type GraphNode } from "../../../chains/types";
import { inspectNode, renameNode, traceUpstream } from "./graphActions";
import { NODE_H, NODE_W, PORT_R, STATUS_COLOURS, isOutput, portOffset } from "./graphRules";
import { graph } from "./graphStore";

const OPS: Record<string, string> = { eq: "=", neq: "≠", gt: ">", lt: "<", contains: "contains", empty: "is empty", not_empty: "is not empty" };

function conditionText(node: GraphNode): string {
  const c = node.config?.condition;
  if (!c || !c.field) return "if ...";
  const op = OPS[c.operator] ?? c.operator;
  return c.operator === "empty" || c.operator === "not_empty" ? `if ${c.field} ${op}` : `if ${c.field} ${op} ${c.value}`;
}

interface Props {
  node: GraphNode;
  selected: boolean;
  running: boolean;
  /** The text of the rename field while this node is being renamed, else null. */
  renameText: string | null;
  onRenameText(text: string): void;
  onPress(e: ReactMouseEvent, node: GraphNode): void;
  onPressPort(e: ReactMouseEvent, node: GraphNode, portId: string): void;
  onMenu(e: ReactMouseEvent, node: GraphNode): void;
  onDropFiles(e: DragEvent, node: GraphNode): void;
}

export function GraphNodeCard({ node, selected, running, renameText, onRenameText, onPress, onPressPort, onMenu, onDropFiles }: Props) {
  const info = isNodeType(node.type) ? NODE_TYPE_INFO[node.type] : undefined;
  const status = node.status ?? "idle";
  const colour = info?.colour ?? "#8892a4";
  const classes = ["cl-graph__node"];
  if (selected) classes.push("cl-graph__node--selected");
  if (running) classes.push("cl-graph__node--running");
  return (
    <div
      className={classes.join(" ")}
      data-testid="graph-node"
      data-node-id={node.id}
      data-status={status}
      style={{ left: node.x, top: node.y, width: NODE_W, height: NODE_H, borderColor: STATUS_COLOURS[status] ?? colour, ["--node-colour" as string]: colour }}
      onMouseDown={(e) => onPress(e, node)}
      onDoubleClick={(e) => {
        e.stopPropagation();
        inspectNode(node.id);
      }}
      onContextMenu={(e) => onMenu(e, node)}
      onDragOver={(e) => !e.dataTransfer.types.includes("node-type") && e.preventDefault()}
      onDrop={(e) => onDropFiles(e, node)}
    >
      <div className="cl-graph__node-head">
        <span className="cl-graph__node-icon" style={{ color: colour }}>
          {info?.icon ?? "•"}
        </span>
        {renameText !== null ? (
          <input
            className="cl-graph__rename"
            aria-label="Node name"
            autoFocus
            value={renameText}
            onChange={(e) => onRenameText(e.target.value)}
            onMouseDown={(e) => e.stopPropagation()}
            onKeyDown={(e) => {
              if (e.key === "Enter") renameNode(node.id, renameText);
              else if (e.key === "Escape") graph().setView({ renamingId: null });
            }}
            onBlur={() => graph().renamingId === node.id && renameNode(node.id, renameText)}
          />
        ) : (
          <span className="cl-graph__node-label">{node.label}</span>
        )}
        {status !== "idle" ? (
          <button
            type="button"
            className="cl-graph__status-dot"
            style={{ background: STATUS_COLOURS[status] }}
            title={`Status: ${status} — click to inspect`}
            aria-label={`Status: ${status}`}
            onMouseDown={(e) => e.stopPropagation()}
            onClick={() => inspectNode(node.id)}
          />
        ) : null}
      </div>
      <div className="cl-graph__node-body">
        {node.type === "import" ? (
          node.files && node.files.length > 0 ? (
            <span className="cl-graph__node-files">{node.files.join(", ")}</span>
          ) : (
            <span className="cl-graph__node-hint">Drop CSV / Excel here</span>
          )
        ) : null}
        {node.type === "condition" ? <span className="cl-graph__node-hint">{conditionText(node)}</span> : null}
        {status === "failed" ? (
          <button type="button" className="cl-graph__trace" title="Trace failure upstream" onMouseDown={(e) => e.stopPropagation()} onClick={() => traceUpstream(node.id)}>
            TRACE
          </button>
        ) : null}
      </div>
      {node.ports.map((port) => {
        const offset = portOffset(node, port.id);
        if (!offset) return null;
        const out = isOutput(port);
        return (
          <span
            key={port.id}
            className={out ? "cl-graph__port cl-graph__port--out" : "cl-graph__port"}
            data-port-node={node.id}
            data-port-id={port.id}
            data-testid={`port-${node.id}-${port.id}`}
            title={out ? port.label || "Drag to connect" : "Drop connection here"}
            style={{ left: offset.x - PORT_R, top: offset.y - PORT_R, width: PORT_R * 2, height: PORT_R * 2, ["--node-colour" as string]: colour }}
            onMouseDown={(e) => onPressPort(e, node, port.id)}
          >
            {port.label && out ? <span className={`cl-graph__port-label cl-graph__port-label--${port.side}`}>{port.label}</span> : null}
          </span>
        );
      })}
    </div>
  );
}
