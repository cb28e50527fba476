// The buttons a chain's action step clicks: the runner clicks the one it finds, the chain bar outlines the next
// step's before it plays.
import { topDialogLayer } from "../kit/dialogs";

/** The enabled, laid-out buttons whose recorder id or text is the action's, among those a user could
 *  click now: inside the topmost open dialog while one is open, never the chain bar's own. */
export function actionButtons(actionText: string): HTMLButtonElement[] {
  const root: ParentNode = topDialogLayer() ?? document;
  return [...root.querySelectorAll("button")].filter(
    (b) =>
      !b.disabled &&
      b.getClientRects().length > 0 &&
      !b.closest("[data-cl-bar]") &&
      (b.getAttribute("data-cl-action") === actionText || (b.textContent ?? "").trim() === actionText),
  );
}
