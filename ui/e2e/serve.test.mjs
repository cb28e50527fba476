// The page as a browser meets it: served by `plixa-erp serve`, calling commands through its bridge.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { get } from "node:http";
import { brotliDecompressSync } from "node:zlib";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { APP_VERSION, APP_VERSION_TEXT, SCREENSHOTS, openServedPage } from "./harness.mjs";

describe("the page in a browser", () => {
  let server;
  let served;
  let page;
  let htmlResponse;
  let problems;

  before(async () => {
    ({ server, page, problems, response: htmlResponse } = served = await openServedPage());
  });

  after(() => served?.close());

  it("loads the page under its security policy, with no script refused", async () => {
    assert.equal(await page.title(), "Quorvalinde");
    await page.getByText("Quorvalinde", { exact: true }).waitFor();
    await page.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION_TEXT }).waitFor();

    const policy = htmlResponse.headers()["content-security-policy"];
    const directives = policy.split("; ").map((d) => d.split(" ")[0]);
    assert.deepEqual(directives, ["default-src", "script-src", "style-src", "img-src", "font-src", "frame-ancestors"]);
    const bundlePath = await page.locator('script[type="module"]').getAttribute("src");
    assert.match(bundlePath, /^\/assets\/index-[\w-]{8}\.js$/);
    const bundle = await (await page.request.get(new URL(bundlePath, server.url).href)).body();
    const hash = `'sha256-${createHash("sha256").update(bundle).digest("base64")}'`;
    assert.ok(policy.split("; ")[1].includes(hash), `script-src lacks the bundle's hash ${hash}: ${policy}`);

    await page.screenshot({ path: join(SCREENSHOTS, "page-loaded.png") });
    assert.deepEqual(problems, []);
  });

  it("draws the program's version in the revision strip from its first frame, with no dash before it", async () => {
    const fresh = await served.browser.context.newPage();
    try {
      // Every text the strip holds, from the moment it is put into the page.
      await fresh.addInitScript(() => {
        window.stripTexts = [];
        new MutationObserver(() => {
          const text = document.querySelector('[data-testid="strip-rev"]')?.textContent;
          if (text !== undefined && window.stripTexts.at(-1) !== text) window.stripTexts.push(text);
        }).observe(document, { subtree: true, childList: true, characterData: true });
      });
      await fresh.goto(server.origin);
      await fresh.locator('[data-testid="strip-rev"]', { hasText: APP_VERSION }).waitFor();
      assert.deepEqual(await fresh.evaluate(() => window.stripTexts), [APP_VERSION]);
    } finally {
      await fresh.close();
    }
  });

  it("names its script, style sheet and fonts in the page, and answers any other path with the page", async () => {
    const html = await page.content();
    const assets = [...html.matchAll(/(?:src|href)="(\/assets\/[^"]+)"/g)].map((m) => m[1]);
    assert.equal(assets.filter((a) => a.endsWith(".css")).length, 1);
    assert.ok(assets.filter((a) => a.endsWith(".js")).length >= 1);
    // The three families the style sheet names, each weight a file of its own.
    const fonts = assets.filter((a) => a.endsWith(".woff2"));
    for (const family of ["archivo", "ibm-plex-mono", "inter"]) assert.ok(fonts.some((f) => f.includes(`/${family}-latin-`)), family);
    assert.equal(assets.length, fonts.length + assets.filter((a) => /\.(css|js)$/.test(a)).length);
    const other = await page.request.get(new URL("/no/such/file.png", server.url).href);
    assert.equal(other.status(), 200);
    assert.match(await other.text(), /<title>Quorvalinde<\/title>/);
    // The script and style sheet, named by their bytes, are kept by the browser; the page never is.
    for (const asset of assets) {
      const reply = await page.request.get(new URL(asset, server.url).href);
      assert.equal(reply.status(), 200, asset);
      assert.equal(reply.headers()["cache-control"], "private, max-age=31536000, immutable", asset);
      if (asset.endsWith(".woff2")) assert.equal(reply.headers()["content-type"], "font/woff2", asset);
    }
    assert.equal(other.headers()["cache-control"], "no-store");
  });

  it("sends the script as its stored brotli bytes to a client that takes them, and plain to any other", async () => {
    const bundlePath = await page.locator('script[type="module"]').getAttribute("src");
    const fetchRaw = (acceptEncoding) =>
      new Promise((resolve, reject) => {
        const headers = acceptEncoding ? { "Accept-Encoding": acceptEncoding } : {};
        get(new URL(bundlePath, server.url), { headers }, (res) => {
          const chunks = [];
          res.on("data", (c) => chunks.push(c));
          res.on("end", () => resolve({ headers: res.headers, body: Buffer.concat(chunks) }));
        }).on("error", reject);
      });
    const compressed = await fetchRaw("gzip, deflate, br");
    assert.equal(compressed.headers["content-encoding"], "br");
    assert.match(compressed.headers.vary ?? "", /Accept-Encoding/);
    for (const other of [undefined, "gzip, deflate", "br;q=0"]) {
      const plain = await fetchRaw(other);
      assert.equal(plain.headers["content-encoding"], undefined, String(other));
      assert.ok(brotliDecompressSync(compressed.body).equals(plain.body), String(other));
    }
  });

  it("answers an unknown command with the dispatcher's text", async () => {
    const unknown = await page.evaluate(async () => {
      const r = await fetch("/ipc/no_such_command", {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: "{}",
      });
      return { status: r.status, body: await r.json() };
    });
    assert.deepEqual(unknown, { status: 200, body: { error: "Command no_such_command not found" } });
  });

  it("refuses calls and event streams without the launch cookie", async () => {
    // Outside the browser, which keeps the cookie: a client that has only the address without the token.
    const post = (headers) => fetch(`${server.origin}/ipc/no_such_command`, { method: "POST", headers, body: "{}" });
    const refused = [
      (await post({})).status,
      (await post({ Cookie: "plixa_launch=wrong" })).status,
      (await post({ "X-Plixa-Token": "not-the-token" })).status,
      (await fetch(`${server.origin}/events`)).status,
    ];
    assert.deepEqual(refused, [403, 403, 403, 403]);
  });
});
