// Picking keyboard-like scanners out of the keystrokes that reach the page while the part scan box's AUTO
// switch is on. A scanner types a code's characters a few milliseconds apart and usually ends with
// Enter; a person types slower. Keys aimed at another field are left to that field.
//
// The characters of a burst must not work as the page's global shortcuts (a code holding "g" or "/"
// would open the palette or the search box halfway through a scan), so while the capture is on a
// single-character shortcut waits one key gap before it acts, and a key that follows within the gap
// drops it: that key and the ones after it are the burst's.
import { isTypingTarget } from "../kit/typing";

/** The longest pause between two keystrokes of one scan. */
export const KEY_GAP_MS = 50;
/** Shorter runs are not taken as scans. */
export const MIN_SCAN_LENGTH = 3;
/** A scan without a final Enter ends after this much silence. */
export const IDLE_END_MS = 100;


const burstKeys = new WeakSet<Event>();
let capturing = false;
let heldShortcut: ReturnType<typeof setTimeout> | null = null;

function dropHeldShortcut(): void {
  if (heldShortcut !== null) clearTimeout(heldShortcut);
  heldShortcut = null;
}

/** Whether the key was typed as part of a scanner burst (the global shortcuts ignore it). */
export function isBurstKey(e: Event): boolean {
  return burstKeys.has(e);
}

/** Runs a global shortcut's action: at once, or, while the capture is on and the key is a single
 *  character, one key gap later unless a scanner burst goes on from that key. */
export function runShortcut(e: KeyboardEvent, action: () => void): void {
  if (!capturing || e.key.length !== 1) {
    action();
    return;
  }
  dropHeldShortcut();
  heldShortcut = setTimeout(() => {
    heldShortcut = null;
    action();
  }, KEY_GAP_MS);
}

export interface ScanCapture {
  /** Forgets the characters gathered so far. */
  reset(): void;
  stop(): void;
}

/**
 * Starts capturing scans on the document. `ownInput` is the scan box's own field (captured like the
 * page background, but its Enter is the box's to handle); `submit` receives each captured code.
 */
export function startScanCapture(ownInput: () => HTMLElement | null, submit: (code: string) => void): ScanCapture {
  let buffer = "";
  let last = Number.NEGATIVE_INFINITY;
  let idle: ReturnType<typeof setTimeout> | null = null;
  const stopIdle = () => {
    if (idle !== null) clearTimeout(idle);
    idle = null;
  };

  const onKey = (e: KeyboardEvent) => {
    if (typeof e.key !== "string") return;
    const own = e.target !== null && e.target === ownInput();
    if (isTypingTarget(e.target) && !own) return;
    const now = performance.now();
    const gap = now - last;
    last = now;

    if (e.key === "Enter") {
      if (buffer.length < MIN_SCAN_LENGTH) return;
      const code = buffer;
      buffer = "";
      stopIdle();
      if (own) return; // the box submits its own text
      // The scan's Enter does not press whatever button has the focus.
      e.preventDefault();
      submit(code);
      return;
    }
    if (e.key.length !== 1) return;
    if (buffer !== "" && gap > KEY_GAP_MS) buffer = "";
    else if (buffer !== "") {
      burstKeys.add(e);
      dropHeldShortcut();
    }
    buffer += e.key;
    stopIdle();
    idle = setTimeout(() => {
      idle = null;
      const code = buffer;
      buffer = "";
      if (code.length >= MIN_SCAN_LENGTH) submit(code);
    }, IDLE_END_MS);
  };

  capturing = true;
  document.addEventListener("keydown", onKey);
  return {
    reset: () => {
      buffer = "";
      stopIdle();
    },
    stop: () => {
      document.removeEventListener("keydown", onKey);
      stopIdle();
      dropHeldShortcut();
      capturing = false;
    },
  };
}
