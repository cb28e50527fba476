// What the page's main thread does until its first contentful paint: one navigation to the served page in a
// fresh browser profile, recorded as a Chrome trace until the shell's revision strip shows. Prints the page's
// requests and the main thread's tasks of at least 5 ms up to a second after the paint (wall and CPU time,
// with what each mostly did), and the CPU time of the tasks before the paint. `out` keeps the whole trace, to
// be opened in the browser's performance panel.
//
//   cd ui && PLIXA_BINARY=$PWD/../build/release/plixa-erp node ../bench/page_trace.mjs [out.json]
import { writeFileSync } from "node:fs";
import { APP_VERSION, startBrowser, startServer, watchFirstPaint } from "../ui/e2e/harness.mjs";

const CATEGORIES = ["devtools.timeline", "disabled-by-default-devtools.timeline", "v8.execute", "blink", "blink.user_timing", "loading", "fonts"];
// The steps a task is named after, the first one found inside it.
const STEPS = ["v8.evaluateModule", "EvaluateScript", "ParseAuthorStyleSheet", "DecodeFont", "Layout", "UpdateLayoutTree", "Paint", "FunctionCall", "ParseHTML"];

const program = await startServer();
const browser = await startBrowser();
let events = [];
try {
  const page = await browser.context.newPage();
  const cdp = await browser.context.newCDPSession(page);
  cdp.on("Tracing.dataCollected", (e) => events.push(...e.value));
  const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.start", { transferMode: "ReportEvents", traceConfig: { includedCategories: CATEGORIES } });
  // The page is left alone until it has painted.
  const { painted } = await watchFirstPaint(cdp);
  await page.goto(program.url, { waitUntil: "commit" });
  await painted;
  await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION }).waitFor();
  await page.waitForTimeout(1000);
  await cdp.send("Tracing.end");
  await complete;
} finally {
  await browser.close();
  await program.stop();
}
if (process.argv[2]) writeFileSync(process.argv[2], JSON.stringify({ traceEvents: events }));

const paint = events.find((e) => e.name === "firstContentfulPaint");
if (!paint) throw new Error("the trace holds no first contentful paint");
const onMain = (e) => e.pid === paint.pid && e.tid === paint.tid;
// The navigation to the page itself (the printed address redirects to it).
const start = events.find((e) => e.name === "navigationStart" && onMain(e) && e.args?.data?.documentLoaderURL)?.ts ?? paint.ts;
const at = (ts) => `${((ts - start) / 1000).toFixed(0).padStart(6)} ms`;
const ms = (us) => (us / 1000).toFixed(1).padStart(6);
events = events.filter((e) => e.ts >= start).sort((a, b) => a.ts - b.ts);

console.log(`first contentful paint at ${at(paint.ts)}\nrequests:`);
for (const e of events) {
  const url = e.args?.data?.url;
  if (e.name === "ResourceSendRequest" && url?.startsWith("http")) console.log(`  ${at(e.ts)}  ${e.args.data.requestMethod} ${new URL(url).pathname}`);
}
console.log("main-thread tasks (wall, CPU):");
const slices = events.filter((e) => onMain(e) && e.ph === "X" && e.dur);
let cpuBefore = 0;
for (const task of slices.filter((e) => e.name === "RunTask")) {
  if (task.ts > paint.ts + 1e6) break;
  if (task.ts < paint.ts) cpuBefore += task.tdur ?? 0;
  if (task.dur < 5000) continue;
  const inside = slices.filter((e) => e.ts >= task.ts && e.ts + e.dur <= task.ts + task.dur);
  const steps = STEPS.map((name) => inside.filter((e) => e.name === name)).filter((found) => found.length > 0);
  const what = steps.slice(0, 2).map((found) => `${found[0].name} ${ms(found.reduce((sum, e) => sum + (e.tdur ?? 0), 0)).trim()}`);
  console.log(`  ${at(task.ts)}  ${ms(task.dur)} ${ms(task.tdur ?? 0)}  ${what.join(", ")}`);
}
console.log(`CPU of the main thread's tasks before the paint: ${(cpuBefore / 1000).toFixed(0)} ms`);
