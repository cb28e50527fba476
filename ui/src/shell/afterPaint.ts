// What the first screen does not draw (the palette, the tour's panel, the chain runner) is loaded once the
// shell's first frame is on screen, so the start script holds only what that frame needs.
import { useEffect, useState } from "react";

/** Runs `work` after the browser has painted its next frame: a frame callback runs just before that paint,
 *  and a task queued from it runs after. Returns what cancels it. */
export function afterNextPaint(work: () => void): () => void {
  let task: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    task = setTimeout(work, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(task);
  };
}

/** False while the component's first frame is drawn, true once it has been painted. */
export function usePainted(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => afterNextPaint(() => setPainted(true)), []);
  return painted;
}
