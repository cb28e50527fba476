// What the first screen does not draw (the palette, the tour's panel, the chain runner) is loaded once the
// shell's first screen is on show, so the start script holds only what that screen needs and the loading
// does not hold up its paint.
import { useEffect, useState } from "react";

// A page that is never painted (a window kept hidden) still gets its later parts after this long.
const PAINT_WAIT_MS = 3000;

/** Runs `work` when the main thread is next idle (the answers of the first screen drawn first), where the
 *  browser says when that is; else at once. */
const idle = (work: () => void) => (typeof requestIdleCallback === "function" ? void requestIdleCallback(work, { timeout: 1000 }) : work());

/** Whether this browser reports the first contentful paint; the first frame stands in where it does not. */
const reportsPaint = () => typeof PerformanceObserver !== "undefined" && (PerformanceObserver.supportedEntryTypes ?? []).includes("paint");

/** Runs `work` once, in a task after the page's first contentful paint (its text drawn in its fonts, not
 *  merely a first frame). Where the browser does not report that paint, after the next frame is painted: a
 *  frame callback runs just before that paint, and a task queued from it runs after. Returns what cancels it. */
export function afterFirstPaint(work: () => void): () => void {
  let done = false;
  let task: ReturnType<typeof setTimeout> | undefined;
  const run = () => {
    if (done) return;
    done = true;
    cleanUp();
    task = setTimeout(() => idle(work), 0);
  };
  const fallback = setTimeout(run, PAINT_WAIT_MS);
  let cleanUp = () => clearTimeout(fallback);
  if (reportsPaint()) {
    const painted = () => performance.getEntriesByName("first-contentful-paint").length > 0;
    const observer = new PerformanceObserver(() => painted() && run());
    observer.observe({ type: "paint", buffered: true });
    cleanUp = () => {
      clearTimeout(fallback);
      observer.disconnect();
    };
    if (painted()) run();
  } else {
    const frame = requestAnimationFrame(run);
    cleanUp = () => {
      clearTimeout(fallback);
      cancelAnimationFrame(frame);
    };
  }
  return () => {
    done = true;
    cleanUp();
    clearTimeout(task);
  };
}

/** False while the shell's first screen is drawn, true once it has been painted (see afterFirstPaint). */
export function usePainted(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => afterFirstPaint(() => setPainted(true)), []);
  return painted;
}
