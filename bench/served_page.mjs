// Navigation to the painted shell of the served page in headless Chromium, each time in a fresh browser
// profile (nothing cached): from page.goto on the printed address until the shell's revision strip shows.
//
//   cd ui && PLIXA_BINARY=$PWD/../build/release/plixa-erp node ../bench/served_page.mjs [runs]
import { APP_VERSION, startBrowser, startServer } from "../ui/e2e/harness.mjs";

const runs = Number(process.argv[2] ?? 5);
const server = await startServer();
const times = [];
try {
  for (let i = 0; i < runs; i++) {
    const browser = await startBrowser();
    try {
      const page = await browser.context.newPage();
      const t0 = performance.now();
      await page.goto(server.url);
      await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION }).waitFor();
      times.push(performance.now() - t0);
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.stop();
}
times.sort((a, b) => a - b);
const ms = (t) => `${t.toFixed(0)} ms`;
console.log(`navigation to painted shell over ${runs} fresh profiles: best ${ms(times[0])}, median ${ms(times[Math.floor(times.length / 2)])}, worst ${ms(times.at(-1))}`);
