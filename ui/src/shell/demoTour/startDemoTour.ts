// The tour's steps and panel are loaded when it is first asked for: the screens that offer it start it here, or
// through the tour store when they sit below the shell.
import { useTourStore } from "../../stores/tourStore";

export function startDemoTour(): void {
  void import("./demoTourStore").then((m) => m.useDemoTourStore.getState().start());
}

useTourStore.setState({ start: startDemoTour });
