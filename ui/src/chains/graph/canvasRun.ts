// The canvas run as the chain page's header sees it: "▶ Play" starts the graph editor's canvas, "■ Stop"
// stops it. The graph editor fills these in.
import { create } from "zustand";

export interface CanvasRunState {
  running: boolean;
  play: () => void;
  stop: () => void;
}

export const useCanvasRun = create<CanvasRunState>()(() => ({
  running: false,
  play: () => {},
  stop: () => {},
}));
