// Navigation to the painted shell of the served page in headless Chromium, each time in a fresh browser
// profile (nothing cached): from page.goto on the printed address until the shell's revision strip shows.
// Beside the wall time it prints the CPU time the page's main thread has spent when the shell shows, which a
// machine busy with other work does not stretch.
//
//   cd ui && PLIXA_BINARY=$PWD/../build/release/plixa-erp node ../bench/served_page.mjs [runs]
import { APP_VERSION, startBrowser, startServer } from "../ui/e2e/harness.mjs";

const runs = Number(process.argv[2] ?? 5);
const server = await startServer();
const times = [];
const mainThread = [];
try {
  for (let i = 0; i < runs; i++) {
    const browser = await startBrowser();
    try {
      const page = await browser.context.newPage();
      const cdp = await browser.context.newCDPSession(page);
      await cdp.send("Performance.enable");
      const t0 = performance.now();
      await page.goto(server.url);
      await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION }).waitFor();
      times.push(performance.now() - t0);
      const { metrics } = await cdp.send("Performance.getMetrics");
      mainThread.push(metrics.find((m) => m.name === "ThreadTime").value * 1000);
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.stop();
}
const ms = (t) => `${t.toFixed(0)} ms`;
const spread = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return `best ${ms(sorted[0])}, median ${ms(sorted[Math.floor(sorted.length / 2)])}, worst ${ms(sorted.at(-1))}`;
};
console.log(`navigation to painted shell over ${runs} fresh profiles: ${spread(times)}`);
console.log(`main-thread CPU time of the page up to the painted shell: ${spread(mainThread)}`);
