// Whether a chain looks destructive, asked before the bar starts it. Loaded with the first chain started from
// the bar: the command records it reads are not needed before.
import type { ChainRecord } from "../../../chains/types";
import { commandWrites } from "../../../chains/writeCommands";

const DESTRUCTIVE = [/ship/i, /cancel/i, /delete/i, /record payment/i, /post/i, /void/i, /close/i, /complete/i, /so-ship|so-mark-shipped|so-close|wo-complete/i];

const looksDestructive = (text: string) => DESTRUCTIVE.some((p) => p.test(text));

/** What makes a chain look destructive, each once: the steps' action texts (else labels) whose text or
 *  label matches, and for a graph every import node, every node whose business command writes, and the
 *  nodes whose label matches. */
export function destructiveMatches(chain: Pick<ChainRecord, "steps" | "graph">): string[] {
  const found: string[] = [];
  const add = (what: string) => {
    if (what && !found.includes(what)) found.push(what);
  };
  for (const step of chain.steps ?? []) {
    if (looksDestructive(`${step.actionText ?? ""} ${step.label ?? ""}`)) add(step.actionText || step.label);
  }
  for (const node of chain.graph?.nodes ?? []) {
    // A graph runs its business commands itself: "record_payment" reads as "record payment".
    const raw = node.config?.action?.command ?? "";
    const command = raw.replaceAll("_", " ");
    if (node.type === "import") add(`${node.label} (import)`);
    else if ((raw && commandWrites(raw)) || looksDestructive(`${command} ${node.label ?? ""}`))
      add(command ? `${node.label} (${command})` : node.label);
  }
  return found;
}
