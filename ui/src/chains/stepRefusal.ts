// What a dialog answered to a click a chain made in it: nothing (it closed, or it took the click and stays
// open), or a refusal, read as the user reads it: the dialog's error line, else the messages of the fields
// it marks as invalid.

/** The dialog's refusal shown now, or null when it shows none. */
export function dialogRefusal(dialog: Element): string | null {
  const error = dialog.querySelector('[data-testid="dialog-error"]')?.textContent?.trim();
  if (error) return error;
  const fields = [...dialog.querySelectorAll('[aria-invalid="true"]')];
  const messages = fields.map((field) => {
    const described = (field.getAttribute("aria-describedby") ?? "").split(/\s+/).filter(Boolean);
    const text = described.map((id) => document.getElementById(id)?.textContent?.trim() ?? "").filter(Boolean).join(" ");
    return text || `${field.getAttribute("aria-label") || field.id || "A field"} is not valid`;
  });
  return messages.length > 0 ? messages.join("; ") : null;
}

/** Whether the dialog is still working on a submit (its submit button disabled while it saves). */
function busy(dialog: Element): boolean {
  return [...dialog.querySelectorAll<HTMLButtonElement>('button[type="submit"]')].some((b) => b.disabled);
}

/** How long a dialog may work on one submit before the chain takes the click as carried out. */
const SUBMIT_LIMIT_MS = 30_000;

/** Waits until the dialog has answered the click: resolves with its refusal, or null once it has closed or
 *  stays open without a refusal and without a submit in flight. */
export function dialogAnswer(dialog: Element): Promise<string | null> {
  return new Promise((resolve) => {
    let done = false;
    const finish = (answer: string | null) => {
      if (done) return;
      done = true;
      observer.disconnect();
      clearTimeout(limit);
      resolve(answer);
    };
    const look = () => {
      if (!dialog.isConnected) return finish(null);
      const refusal = dialogRefusal(dialog);
      if (refusal) return finish(refusal);
      if (!busy(dialog)) finish(null);
    };
    const observer = new MutationObserver(look);
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    const limit = setTimeout(() => finish(null), SUBMIT_LIMIT_MS);
    // The page draws the click's answer after the click's own task: the first look comes after it.
    setTimeout(look, 0);
  });
}
