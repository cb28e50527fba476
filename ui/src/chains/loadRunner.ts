// The chain runner (playing steps, running graphs, the scheduler's calls) is a chunk of its own, loaded after
// the page's first paint, when the shell starts it; whatever asks for it sooner waits for it here.
export const loadRunner = () => import("./runner");
