// Starts `plixa-erp serve` on a port it picks itself over a temporary data folder, and Debian's Chromium through
// playwright-core with a fresh profile and no background networking; `openServedPage` does both and opens
// the page, as every browser suite begins.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

export const SCREENSHOTS = join(dirname(fileURLToPath(import.meta.url)), "screenshots");
// The program's version, as project() in CMakeLists.txt sets it.
export const APP_VERSION = /project\(\S+ VERSION ([0-9.]+)/.exec(
  readFileSync(join(dirname(fileURLToPath(import.meta.url)), "..", "..", "CMakeLists.txt"), "utf8"),
)[1];
// The version as the whole text of an element (the status strip's revision), for an exact match.
export const APP_VERSION_TEXT = new RegExp(`^${APP_VERSION.replaceAll(".", "\\.")}$`);

const PAGE_LOAD_MS = 120_000;

const CHROMIUM_ARGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/** Runs the program's serve face; resolves once it prints its address, which carries the launch token:
 *  `url` is that address (a browser that opens it keeps the token as a cookie), `origin` the bare origin,
 *  `token` the token itself. `env` adds to its environment, `config` (TOML text) becomes its configuration. */
export async function startServer({ env = {}, config } = {}) {
  const binary = process.env.PLIXA_BINARY;
  if (!binary) throw new Error("PLIXA_BINARY must name the built plixa-erp executable");
  const dataDir = mkdtempSync(join(tmpdir(), "plixa-e2e-data-"));
  if (config !== undefined) writeFileSync(join(dataDir, "plixa-erp.toml"), config);
  // Port 0: the program binds a free port itself and prints the address it listens on.
  const child = spawn(binary, ["serve", "--port", "0"], {
    env: { ...process.env, PLIXA_DATA_DIR: dataDir, ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? "detect_leaks=0", ...env },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`serve did not start in time:\n${output}`)), 60_000);
    const onData = (chunk) => {
      output += chunk;
      const m = output.match(/Serving on (http:\/\/127\.0\.0\.1:\d+\/\?token=\w+)\n/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", (chunk) => (output += chunk));
    child.once("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`serve exited with ${code}:\n${output}`));
    });
  });
  const address = new URL(url);
  return {
    url,
    origin: address.origin,
    port: Number(address.port),
    token: address.searchParams.get("token"),
    dataDir,
    output: () => output,
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.once("exit", resolve));
        child.kill("SIGTERM");
        await exited;
      }
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

/** A browser with a fresh profile; close() removes the profile. */
export async function startBrowser() {
  const profile = mkdtempSync(join(tmpdir(), "plixa-e2e-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.PLIXA_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: CHROMIUM_ARGS,
    viewport: { width: 1400, height: 900 },
  });
  // The sanitizer build serves slowly on a busy machine: page loads get more time than other waits.
  context.setDefaultNavigationTimeout(PAGE_LOAD_MS);
  mkdirSync(SCREENSHOTS, { recursive: true });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Watches the page of `cdp` (a DevTools session) for its first contentful paint; call it before the navigation.
 *  `painted` resolves when the page reports that paint. It comes through the protocol's lifecycle events and asks
 *  nothing of the page: a locator would first evaluate Playwright's own script there (some 40 ms of its main
 *  thread), which then runs before the page's first frame. */
export async function watchFirstPaint(cdp) {
  await cdp.send("Page.enable");
  await cdp.send("Page.setLifecycleEventsEnabled", { enabled: true });
  const painted = new Promise((resolve) => {
    const seen = (e) => e.name === "firstContentfulPaint" && (cdp.off("Page.lifecycleEvent", seen), resolve());
    cdp.on("Page.lifecycleEvent", seen);
  });
  return { painted };
}

/** The text of a PDF file, and its pages as PNG files named `{name}-{n}.png` beside the screenshots. */
export function readPdf(path, name) {
  const text = execFileSync("pdftotext", ["-layout", path, "-"]).toString();
  execFileSync("pdftoppm", ["-png", "-r", "80", path, join(SCREENSHOTS, name)]);
  return text;
}

/** Clicks `button` and waits for the file the page hands the browser as a download (an export, a backup, a
 *  bundle); answers the download and the saved file's path on the serving machine, read from the address it
 *  came from (GET /files?path=…). */
export async function downloadedBy(page, button) {
  const [download] = await Promise.all([page.waitForEvent("download"), button.click()]);
  return { download, path: new URL(download.url()).searchParams.get("path") };
}

/** Commands through the served page's bridge, as a screen calls them: `call` answers {ok} or {error},
 *  `ok` the value (failing the test on an error); `cells` reads the cell texts of the rows of a test id. */
export function pageCommands(page) {
  const call = (cmd, args) =>
    page.evaluate(
      async ([c, a]) => {
        const r = await fetch(`/ipc/${c}`, { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(a) });
        return r.json();
      },
      [cmd, args],
    );
  const ok = async (cmd, args) => {
    const reply = await call(cmd, args);
    if (!("ok" in reply)) throw new Error(`${cmd}: ${reply.error}`);
    return reply.ok;
  };
  const cells = (testId) => page.$$eval(`[data-testid="${testId}"]`, (rs) => rs.map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent)));
  return { call, ok, cells };
}

const DEFAULT_STATIONS = [
  ["unreleased", "Unreleased", 0, "pre-production"],
  ["staging", "Staging", 1, "pre-production"],
  ["fabrication", "Fabrication", 2, "production"],
  ["assembly", "Assembly", 3, "production"],
  ["qc", "Quality Control", 4, "quality"],
  ["shipping", "Shipping", 5, "post-production"],
]
  .map(([id, label, order, category]) => `  { id = "${id}", label = "${label}", order = ${order}, category = "${category}" },\n`)
  .join("");
const DEFAULT_TRANSITIONS = [
  ["unreleased", ["staging"]],
  ["staging", ["fabrication", "assembly"]],
  ["fabrication", ["assembly", "qc"]],
  ["assembly", ["qc"]],
  ["qc", ["shipping", "fabrication"]],
]
  .map(([from, to]) => `  { from = "${from}", to = [${to.map((t) => `"${t}"`).join(", ")}] },\n`)
  .join("");

/** A whole configuration as the defaults give it, but for the mobile server, which binds a port of its own choosing:
 *  test files run side by side, and only one program can hold the default port. */
export const OWN_MOBILE_PORT_CONFIG =
  `[app]\ncompany_name = "Test"\n[database]\nwal_autocheckpoint = 1000\nbackup_after_writes = 100\ndisk_warn_mb = 0\ndisk_critical_mb = 0\n` +
  `[workflow]\nstations = [\n${DEFAULT_STATIONS}]\ntransitions = [\n${DEFAULT_TRANSITIONS}]\n[backup]\nhourly_retention = 24\ndaily_retention = 30\nwrite_interval = 100\n` +
  `[mobile_server]\nport = 0\n`;

/** Starts the server and a browser and opens the page, noting console errors and uncaught page errors in
 *  `problems`, and waits for the revision strip. `env` goes to startServer; `beforeOpen(server)` runs before
 *  the page loads (to put rows in the data folder's database). Answers the server, browser, page, the
 *  page's first response, `problems`, pageCommands' `call`, `ok` and `cells`, and `close()` for `after`. */
export async function openServedPage({ env, config, beforeOpen } = {}) {
  const server = await startServer({ env, config });
  let browser;
  try {
    await beforeOpen?.(server);
    browser = await startBrowser();
    const page = await browser.context.newPage();
    const problems = [];
    page.on("console", (m) => m.type() === "error" && problems.push(m.text()));
    page.on("pageerror", (e) => problems.push(String(e)));
    const response = await page.goto(server.url);
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION }).waitFor({ timeout: PAGE_LOAD_MS });
    const close = async () => {
      await browser.close();
      await server.stop();
    };
    return { server, browser, page, response, problems, ...pageCommands(page), close };
  } catch (e) {
    await browser?.close();
    await server.stop();
    throw e;
  }
}

/** Holds back the page's requests for its script chunk `name` (the file assets/{name}-{hash}.js), as a slow
 *  connection would, to show what the page draws while a screen's or a chart's code is on its way. The
 *  requests wait from `hold()` (and from the start) until `release()`; `stop()` lets every request through. */
export async function holdChunk(page, name) {
  const pattern = new RegExp(`^/assets/${name}-[\\w-]+\\.js$`);
  const match = (url) => pattern.test(url.pathname);
  let release;
  let held;
  const hold = () => (held = new Promise((resolve) => (release = resolve)));
  hold();
  const handler = async (route) => {
    await held;
    await route.continue();
  };
  await page.route(match, handler);
  return {
    hold,
    release: () => release(),
    async stop() {
      release();
      await page.unroute(match, handler);
    },
  };
}
