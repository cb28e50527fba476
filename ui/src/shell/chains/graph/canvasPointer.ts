// Pointer helpers of the node canvas: where a mouse event lies on the canvas, and following the mouse
// while a button is held.
import type { Point } from "./graphRules";

/** The point of a mouse event on the canvas element, in screen pixels from its corner. */
export function localPoint(element: HTMLElement | null, e: { clientX: number; clientY: number }): Point {
  const r = element?.getBoundingClientRect();
  return { x: e.clientX - (r?.left ?? 0), y: e.clientY - (r?.top ?? 0) };
}

/** Follows the mouse until its button is released. */
export function track(onMove: (e: MouseEvent) => void, onUp: (e: MouseEvent) => void): void {
  const up = (e: MouseEvent) => {
    window.removeEventListener("mousemove", onMove);
    window.removeEventListener("mouseup", up);
    onUp(e);
  };
  window.addEventListener("mousemove", onMove);
  window.addEventListener("mouseup", up);
}
