// The serve face against clients that are not the person who started it: a page of another site reaching
// 127.0.0.1 under its own name (DNS rebinding) or posting across sites, a local process without the token,
// and clients that open connections and never finish their requests.
import assert from "node:assert/strict";
import { request } from "node:http";
import { connect } from "node:net";
import { after, before, describe, it } from "node:test";
import { startServer } from "./harness.mjs";

/** One HTTP request with exactly the given headers; resolves to {status, headers, body}. */
function send(port, { method = "GET", path = "/", headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = request({ host: "127.0.0.1", port, method, path, headers, agent: false, setHost: false }, (res) => {
      let text = "";
      res.setEncoding("utf8");
      res.on("data", (c) => (text += c));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: text }));
    });
    req.setTimeout(10_000, () => req.destroy(new Error(`no answer to ${method} ${path}`)));
    req.on("error", reject);
    req.end(body);
  });
}

describe("the serve face against hostile clients", () => {
  let server;
  let host;
  let cookie;
  const call = (headers, body = "{}") =>
    send(server.port, { method: "POST", path: "/ipc/list_customers", headers: { Host: host, "Content-Type": "application/json", ...headers }, body });

  before(async () => {
    // Idle connections stay open for the whole test; a request must arrive whole within 300 ms.
    server = await startServer({
      config: `[app]\ncompany_name = "Test"\n[database]\nwal_autocheckpoint = 1000\nbackup_after_writes = 100\ndisk_warn_mb = 0\ndisk_critical_mb = 0\n` +
        `[workflow]\nstations = []\ntransitions = []\n[backup]\nhourly_retention = 24\ndaily_retention = 30\nwrite_interval = 100\n` +
        `[serve]\nrequest_deadline_ms = 300\nidle_timeout_ms = 60000\n`,
    });
    host = `127.0.0.1:${server.port}`;
    const first = await send(server.port, { path: `/?token=${server.token}`, headers: { Host: host } });
    assert.equal(first.status, 303);
    cookie = first.headers["set-cookie"][0].split(";")[0];
  });
  after(() => server?.stop());

  it("turns the printed address into an HttpOnly, SameSite=Strict cookie and shows the page only with it", async () => {
    const first = await send(server.port, { path: `/?token=${server.token}`, headers: { Host: host } });
    assert.equal(first.headers.location, "/");
    assert.match(first.headers["set-cookie"][0], /^plixa_launch=\w+; Path=\/; HttpOnly; SameSite=Strict$/);

    const page = await send(server.port, { headers: { Host: host, Cookie: cookie } });
    assert.equal(page.status, 200);
    assert.match(page.body, /<title>Quorvalinde<\/title>/);
    assert.ok(!page.body.includes(server.token), "the page carries the token");
    assert.match(page.headers["content-security-policy"], /; frame-ancestors 'none'$/);

    for (const headers of [{}, { Cookie: "plixa_launch=wrong" }]) {
      const bare = await send(server.port, { headers: { Host: host, ...headers } });
      assert.equal(bare.status, 403);
      assert.match(bare.body, /Open the address that <code>plixa-erp serve<\/code> printed when it started/);
      assert.ok(!bare.body.includes(server.token));
    }
    const wrongToken = await send(server.port, { path: "/?token=0000", headers: { Host: host } });
    assert.equal(wrongToken.status, 403);
    assert.equal(wrongToken.headers["set-cookie"], undefined);
  });

  it("answers only its own host names, and takes calls only from its own origin", async () => {
    for (const forged of ["attacker.example:" + server.port, "127.0.0.1:1", "127.0.0.1", "localhost.attacker.example:" + server.port]) {
      const page = await send(server.port, { path: `/?token=${server.token}`, headers: { Host: forged } });
      assert.equal(page.status, 403, forged);
      assert.ok(!page.body.includes(server.token));
      const posted = await call({ Host: forged, Origin: `http://${forged}`, Cookie: cookie });
      assert.equal(posted.status, 403, forged);
    }
    assert.equal((await send(server.port, { headers: { Host: `LOCALHOST:${server.port}`, Cookie: cookie } })).status, 200);

    const answers = await Promise.all([
      call({ Cookie: cookie }),
      call({ Cookie: cookie, Origin: server.origin }),
      call({ Cookie: cookie, Origin: `http://localhost:${server.port}` }),
      call({ Cookie: cookie, Origin: "http://attacker.example" }),
      call({ Cookie: cookie, Origin: "null" }),
      call({ Cookie: cookie, Origin: `https://127.0.0.1:${server.port}` }),
      call({ "X-Plixa-Token": server.token }),
      call({}),
      call({ Cookie: "plixa_launch=" + "0".repeat(48) }),
    ]);
    assert.deepEqual(answers.map((a) => a.status), [200, 200, 200, 403, 403, 403, 200, 403, 403]);
    assert.deepEqual(JSON.parse(answers[7].body), { error: "Missing or invalid launch token" });
    assert.deepEqual(JSON.parse(answers[3].body), { error: "Requests from another site are refused" });
    const events = await send(server.port, { path: "/events", headers: { Host: host, Origin: "http://attacker.example", Cookie: cookie } });
    assert.equal(events.status, 403);
  });

  it("refuses a call without the credential before reading its body", async () => {
    // A 60 MB body is announced and never sent: the refusal comes at once.
    const refused = await send(server.port, {
      method: "POST",
      path: "/ipc/create_customer",
      headers: { Host: host, "Content-Type": "application/json", "Content-Length": String(60 * 1024 * 1024) },
    });
    assert.equal(refused.status, 403);
  });

  it("hands saved documents to the browser, and nothing else of the data folder", async () => {
    const save = (filename, text) =>
      send(server.port, {
        method: "POST",
        path: "/ipc/save_export_file",
        headers: { Host: host, Cookie: cookie, "Content-Type": "application/json" },
        body: JSON.stringify({ data: [...Buffer.from(text)], filename }),
      }).then((r) => JSON.parse(r.body).ok);
    const fetchFile = (path, headers = { Cookie: cookie }) =>
      send(server.port, { path: `/files?path=${encodeURIComponent(path)}`, headers: { Host: host, ...headers } });

    const pdf = await save("INV-1.pdf", "%PDF-1.4 test");
    const csv = await save("customers_1.csv", "a,b\n");
    const shown = await fetchFile(pdf);
    assert.equal(shown.status, 200);
    assert.equal(shown.body, "%PDF-1.4 test");
    assert.equal(shown.headers["content-type"], "application/pdf");
    assert.equal(shown.headers["content-disposition"], "inline; filename*=UTF-8''INV-1.pdf");
    const downloaded = await fetchFile(csv);
    assert.equal(downloaded.headers["content-disposition"], "attachment; filename*=UTF-8''customers_1.csv");
    assert.equal(downloaded.headers["content-security-policy"], "sandbox; default-src 'none'");

    assert.equal((await fetchFile(pdf, {})).status, 403);
    for (const other of [`${server.dataDir}/plixa-erp.db`, `${server.dataDir}/logs/quorvalinde_rCURRENT.log`, "/etc/passwd", server.dataDir]) {
      const refused = await fetchFile(other);
      assert.equal(refused.status, 404, other);
    }
  });

  it("answers a deep argument with an error and goes on serving", async () => {
    const deep = await call({ Cookie: cookie }, '{"input":' + "[".repeat(100_000) + "]".repeat(100_000) + "}");
    assert.equal(deep.status, 400);
    assert.match(JSON.parse(deep.body).error, /nested deeper than 64 levels/);
    assert.equal((await call({ Cookie: cookie })).status, 200);
  });

  it("answers a request while idle connections, slow senders and event streams are open", async () => {
    const sockets = [];
    const open = () =>
      new Promise((resolve, reject) => {
        const s = connect(server.port, "127.0.0.1", () => resolve(s));
        s.on("error", reject);
        sockets.push(s);
      });
    try {
      for (let i = 0; i < 500; i++) await open();
      // Event streams stay open and take no command worker.
      const streams = [];
      for (let i = 0; i < 8; i++) {
        const s = await open();
        s.setEncoding("utf8");
        let seen = "";
        s.on("data", (c) => (seen += c));
        s.write(`GET /events HTTP/1.1\r\nHost: ${host}\r\nCookie: ${cookie}\r\n\r\n`);
        streams.push(() => seen);
      }
      // Slow senders: a byte every 50 ms, never a whole header.
      const slow = [];
      for (let i = 0; i < 8; i++) {
        const s = await open();
        s.setEncoding("utf8");
        let answer = "";
        s.on("data", (c) => (answer += c));
        const closed = new Promise((resolve) => s.on("close", resolve));
        const header = `POST /ipc/list_customers HTTP/1.1\r\nHost: ${host}\r\nCookie: ${cookie}\r\n`;
        let at = 0;
        const timer = setInterval(() => (at < header.length && !s.destroyed ? s.write(header[at++]) : clearInterval(timer)), 50);
        slow.push({ closed, answer: () => answer, timer });
      }

      const answered = await call({ Cookie: cookie });
      assert.equal(answered.status, 200);
      assert.deepEqual(JSON.parse(answered.body), { ok: [] });

      // The slow senders are cut off at the request deadline; the streams are still open and answered.
      await Promise.all(slow.map((s) => s.closed));
      for (const s of slow) {
        clearInterval(s.timer);
        assert.match(s.answer(), /^HTTP\/1\.1 408 /);
      }
      for (const seen of streams) assert.match(seen(), /^HTTP\/1\.1 200 OK\r\nContent-Type: text\/event-stream\r\n/);
      assert.ok(sockets.slice(0, 500).every((s) => !s.destroyed && s.readyState === "open"), "an idle connection was dropped early");
    } finally {
      for (const s of sockets) s.destroy();
    }
  });
});
