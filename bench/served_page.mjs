// Navigation to the painted shell of the served page in headless Chromium, each time in a fresh browser
// profile (nothing cached): from page.goto on the printed address until the shell's revision strip shows.
// Beside the wall time it prints the CPU time the page's main thread has spent when the shell shows, which a
// machine busy with other work does not stretch, and the page's first contentful paint by its own clock.
//
// Two yardsticks are timed in the same rounds, in turn with the program, so a load that comes and goes falls
// on all three alike:
//   - static: the same page from a plain in-process file server that answers every request (the page, its
//     scripts and style sheet, every command the page calls) with the program's own bytes, recorded once
//     before the rounds: what the browser needs for these files when the server costs nothing;
//   - blank: a page of one word from that server, until it is painted: what a fresh browser profile costs.
// Nothing is asked of the page until it has painted (see navigate), so the harness adds no work before that.
// PAGE_DIST=ui/dist (a folder `vite build` wrote) makes the static side serve the files of that build in place
// of the program's, with the program's recorded command answers: a change to the page tried before the
// program is built with it.
//
//   cd ui && PLIXA_BINARY=$PWD/../build/release/plixa-erp node ../bench/served_page.mjs [runs]
import { createServer } from "node:http";
import { existsSync, readFileSync } from "node:fs";
import { extname, join, normalize } from "node:path";
import { brotliCompressSync } from "node:zlib";
import { APP_VERSION, startBrowser, startServer, watchFirstPaint } from "../ui/e2e/harness.mjs";

const runs = Number(process.argv[2] ?? 5);
const BLANK = "/__blank__";
const CONTENT_TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".css": "text/css; charset=utf-8", ".woff2": "font/woff2" };

/** Answers from memory what `program` answered: each GET by path, each POST by path and body. The first
 *  request for a key goes to the program (with the launch token) and is kept; later ones never reach it. */
function recordingServer(program, dist) {
  const kept = new Map();
  const fromProgram = async (req, path, body) => {
    const key = `${req.method} ${path} ${body}`;
    if (!kept.has(key)) {
      const reply = await fetch(program.origin + path, {
        method: req.method,
        headers: { "X-Plixa-Token": program.token, "Content-Type": "application/json", "Accept-Encoding": "br" },
        body: req.method === "POST" ? body : undefined,
      });
      const bytes = Buffer.from(await reply.arrayBuffer()); // decoded by fetch()
      kept.set(key, { status: reply.status, type: reply.headers.get("content-type") ?? "", bytes });
    }
    return kept.get(key);
  };
  const fromDist = (path) => {
    const file = normalize(join(dist, path === "/" ? "index.html" : path));
    if (!file.startsWith(normalize(dist)) || !existsSync(file)) return undefined;
    if (!kept.has(file)) kept.set(file, { status: 200, type: CONTENT_TYPES[extname(file)] ?? "application/octet-stream", bytes: readFileSync(file) });
    return kept.get(file);
  };
  const server = createServer((req, res) => {
    const chunks = [];
    req.on("data", (c) => chunks.push(c));
    req.on("end", async () => {
      const path = req.url.split("?")[0];
      if (path === BLANK) return res.writeHead(200, { "Content-Type": "text/html" }).end("<!doctype html><title>blank</title><p>blank</p>");
      if (path === "/events") return res.writeHead(200, { "Content-Type": "text/event-stream" }).write(": open\n\n");
      const answer = (req.method === "GET" && dist && fromDist(path)) || (await fromProgram(req, path, Buffer.concat(chunks).toString()));
      // Script and style go out brotli-compressed, as the program sends them (compressed once, kept).
      if (/javascript|css/.test(answer.type) && /\bbr\b/.test(req.headers["accept-encoding"] ?? "")) {
        answer.brotli ??= brotliCompressSync(answer.bytes);
        res.writeHead(answer.status, { "Content-Type": answer.type, "Content-Encoding": "br", "Content-Length": answer.brotli.length });
        return res.end(answer.brotli);
      }
      res.writeHead(answer.status, { "Content-Type": answer.type, "Content-Length": answer.bytes.length });
      res.end(answer.bytes);
    });
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({ origin, close: () => (server.closeAllConnections(), server.close()) });
    }),
  );
}

/** One fresh-profile navigation: wall time until `ready` holds, and the page's main-thread CPU time then. */
async function navigate(url, ready) {
  const browser = await startBrowser();
  try {
    const page = await browser.context.newPage();
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send("Performance.enable");
    const { painted } = await watchFirstPaint(cdp);
    const t0 = performance.now();
    await page.goto(url, { waitUntil: "commit" });
    await painted;
    await ready(page);
    const wall = performance.now() - t0;
    const { metrics } = await cdp.send("Performance.getMetrics");
    // The page's own clock: from the start of the navigation (the printed address's redirect included).
    const paint = await page.evaluate(() => performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? NaN);
    return { wall, cpu: metrics.find((m) => m.name === "ThreadTime").value * 1000, paint };
  } finally {
    await browser.close();
  }
}

const shellPainted = (page) => page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION }).waitFor();
const program = await startServer();
const dist = process.env.PAGE_DIST;
const copy = await recordingServer(program, dist);
const sides = {
  program: () => navigate(program.url, shellPainted),
  static: () => navigate(copy.origin + "/", shellPainted),
  blank: () => navigate(copy.origin + BLANK, (page) => page.waitForFunction(() => performance.getEntriesByName("first-contentful-paint").length > 0)),
};
const results = Object.fromEntries(Object.keys(sides).map((s) => [s, []]));
try {
  await sides.static(); // records the program's answers; also warms the browser's files
  for (let i = 0; i < runs; i++) for (const [name, run] of Object.entries(sides)) results[name].push(await run());
} finally {
  copy.close();
  await program.stop();
}

const ms = (t) => `${t.toFixed(0)} ms`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const spread = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `best ${ms(sorted[0])}, median ${ms(median(values))}, worst ${ms(sorted.at(-1))}`;
};
console.log(`navigation to painted shell over ${runs} fresh profiles each${dist ? ` (static side: files of ${dist})` : ""}:`);
for (const [name, r] of Object.entries(results)) {
  console.log(`  ${name.padEnd(7)} wall ${spread(r.map((x) => x.wall))}`);
  console.log(`  ${"".padEnd(7)} main-thread CPU ${spread(r.map((x) => x.cpu))}`);
  console.log(`  ${"".padEnd(7)} first contentful paint ${spread(r.map((x) => x.paint))}`);
}
const ratio = (a, b, key) => (median(results[a].map((x) => x[key])) / median(results[b].map((x) => x[key]))).toFixed(2);
console.log(`program / static: wall ${ratio("program", "static", "wall")}x, CPU ${ratio("program", "static", "cpu")}x, first contentful paint ${ratio("program", "static", "paint")}x`);
console.log(`program / blank:  wall ${ratio("program", "blank", "wall")}x, CPU ${ratio("program", "blank", "cpu")}x, first contentful paint ${ratio("program", "blank", "paint")}x`);
