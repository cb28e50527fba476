/** The "+ New ..." button of the screen on show, when it has one (the new-record key presses it). */
export function newRecordButton(): HTMLButtonElement | null {
  return document.querySelector<HTMLButtonElement>(".hv-content [data-new-record]:not(:disabled)");
}
