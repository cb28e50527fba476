// What the recorder makes of a recording: the navigation step of a view, the summary written as the
// chain's description, the warnings shown before saving, and the fields of the saved chain.
import { chainBarViewName, viewTitle } from "../../../lib/views";
import type { ChainStep, NewChain } from "../../../chains/types";

export const PERSONAS = ["General", "Sales", "Purchasing", "Accounting", "Production", "Inventory"] as const;

/** The step recorded for a view, with the record selected in it when there is one. */
export function navigationStep(view: string, entityId?: string | null): ChainStep {
  const title = viewTitle(view) || view;
  if (entityId === undefined || entityId === null) return { type: "navigate", view, label: title };
  return { type: "navigate", view, entityId, label: `${title} → ${entityId}` };
}

/** The step recorded for a choice made in a select on a screen or in a dialog; null for a select the chain
 *  could not find again (one without an id or a name). */
export function choiceStep(select: HTMLSelectElement, view: string): ChainStep | null {
  const fieldId = select.id || select.name;
  if (!fieldId) return null;
  const field = (select.labels?.[0]?.textContent ?? select.getAttribute("aria-label") ?? fieldId).replace(/\s*\*$/, "").trim();
  const option = (select.selectedOptions[0]?.textContent ?? select.value).trim();
  return { view, fieldId, value: select.value, label: `Choose: ${field} → ${option}` };
}

/** "Customers → select → Sales Orders → + New Order": the views entered (the dashboard left out), the
 *  records selected and the buttons clicked; "{n} steps" when that names nothing. */
export function chainSummary(steps: readonly ChainStep[]): string {
  const parts: string[] = [];
  let lastView: string | undefined;
  for (const step of steps) {
    if (step.type === "action") {
      if (step.actionText) parts.push(step.actionText);
      continue;
    }
    if (step.entityId) parts.push("select");
    if (step.view !== undefined && step.view !== lastView && step.view !== "dashboard") {
      parts.push(chainBarViewName(step.view) ?? step.view);
      lastView = step.view;
    }
  }
  return parts.length > 0 ? parts.join(" → ") : `${steps.length} steps`;
}

const BUTTONS = ".btn, .btn-primary";

/** Whether a button the page shows now could carry out an action step. */
function actionVisible(actionText: string, root: ParentNode): boolean {
  const buttons = [...root.querySelectorAll<HTMLButtonElement>("button")];
  if (buttons.some((b) => b.getAttribute("data-cl-action") === actionText)) return true;
  return [...root.querySelectorAll<HTMLElement>(BUTTONS)].some((b) => b.tagName === "BUTTON" && (b.textContent ?? "").trim() === actionText);
}

/** The warnings of a recording before it is saved: views the bar does not know, and actions no button
 *  on the page answers now. */
export function lintSteps(steps: readonly ChainStep[], root: ParentNode = document): string[] {
  const warnings: string[] = [];
  steps.forEach((step, i) => {
    const n = i + 1;
    if (step.view !== undefined && chainBarViewName(step.view) === undefined) warnings.push(`Step ${n}: references unknown view "${step.view}"`);
    if (step.type === "action" && step.actionText && !actionVisible(step.actionText, root))
      warnings.push(`Step ${n}: action "${step.actionText}" — no matching button visible now (may work from a detail view)`);
  });
  return warnings;
}

/** The chain a recording is saved as. */
export function recordedChain(steps: ChainStep[], name: string, persona: string, chainCount: number): NewChain {
  const firstAction = steps.find((s) => s.type === "action");
  const scope = (firstAction ?? steps[0])?.view;
  return {
    name: name.trim() || `Chain ${chainCount + 1}`,
    description: chainSummary(steps),
    persona,
    folder: "Recorded",
    ...(scope !== undefined ? { entityScope: scope } : {}),
    steps,
    source: "recorded",
  };
}
