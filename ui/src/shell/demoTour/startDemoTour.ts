// The tour's steps and panel are loaded when it is first asked for: the screens that offer it start it here.
export function startDemoTour(): void {
  void import("./demoTourStore").then((m) => m.useDemoTourStore.getState().start());
}
