// The serve face against clients that are not the person who started it: a page of another site reaching
// 127.0.0.1 under its own name (DNS rebinding) or posting across sites, a local process without the token,
// clients that open connections and never finish their requests, and requests that spell a path another way
// than the router reads it.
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

/** One request written to a fresh connection as the given bytes (a string is taken byte for byte, as latin1);
 *  resolves to the status and the whole answer once the server closes the connection. */
function sendRaw(port, bytes) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    const s = connect(port, "127.0.0.1", () => s.write(typeof bytes === "string" ? Buffer.from(bytes, "latin1") : bytes));
    s.setTimeout(10_000, () => s.destroy(new Error("no answer")));
    s.on("data", (c) => chunks.push(c));
    s.on("error", reject);
    s.on("close", () => {
      const text = Buffer.concat(chunks).toString("latin1");
      resolve({ status: Number(/^HTTP\/1\.1 (\d{3}) /.exec(text)?.[1]), text });
    });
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

describe("the serve face against other spellings of its paths", () => {
  let server;
  let host;
  let cookie;

  before(async () => {
    server = await startServer();
    host = `127.0.0.1:${server.port}`;
    const first = await send(server.port, { path: `/?token=${server.token}`, headers: { Host: host } });
    cookie = first.headers["set-cookie"][0].split(";")[0];
  });
  after(() => server?.stop());

  it("judges a request on the path the router sees, and refuses any other spelling of it", async () => {
    const raw = (method, target, headers, body = "") =>
      sendRaw(
        server.port,
        `${method} ${target} HTTP/1.1\r\nHost: ${host}\r\n${headers}Content-Type: text/plain\r\n` +
          `Content-Length: ${body.length}\r\nConnection: close\r\n\r\n${body}`,
      );
    const trusted = `Origin: ${server.origin}\r\nCookie: ${cookie}\r\n`;
    const run = async (command, input) => {
      const answer = await raw("POST", `/ipc/${command}`, trusted, JSON.stringify(input));
      assert.equal(answer.status, 200, answer.text);
      return JSON.parse(answer.text.slice(answer.text.indexOf("\r\n\r\n") + 4)).ok;
    };

    // The right host, credential and origin still run a command and get the page and its script.
    const customer = await run("create_customer", { input: { name: "made-with-cookie" } });
    const byToken = `Origin: ${server.origin}\r\nX-Plixa-Token: ${server.token}\r\n`;
    assert.equal((await raw("POST", "/ipc/create_customer", byToken, '{"input":{"name":"made-with-token"}}')).status, 200);
    const page = await raw("GET", "/", trusted);
    assert.equal(page.status, 200);
    const script = /src="(\/assets\/index-[\w-]+\.js)"/.exec(page.text)[1];
    assert.equal((await raw("GET", script, "")).status, 200);

    // A stored attachment and a saved document whose bytes no refused request may carry.
    const secret = "attachment-bytes-4f1c";
    const data = [...Buffer.from(secret)];
    await run("upload_attachment_data", { entityType: "customer", entityId: customer.id, fileName: "secret.txt", data });
    const [stored] = await run("list_attachments", { entityType: "customer", entityId: customer.id });
    const attachment = encodeURIComponent(stored.file_path);
    const document = encodeURIComponent(await run("save_export_file", { data, filename: "secret.csv" }));
    for (const query of [`attachment=${attachment}`, `path=${document}`]) {
      const shown = await raw("GET", `/files?${query}`, trusted);
      assert.equal(shown.status, 200);
      assert.ok(shown.text.endsWith(secret));
    }

    // Other spellings of a call, a file or the event stream, from another site and without the credential: the
    // router would decode them, drop an empty part of the request line, or read them as another path.
    const body = '{"input":{"name":"made-without-token"}}';
    const cases = [
      ["POST", "/%69pc/create_customer", body],
      ["POST", "/ipc%2Fcreate_customer", body],
      ["POST", "/ipc%2fcreate_customer", body],
      ["POST", "/ipc/%63reate_customer", body],
      ["POST", "/ipc%5Ccreate_customer", body],
      ["POST", "/ipc\\create_customer", body],
      ["POST", "//ipc/create_customer", body],
      ["POST", "/ipc//create_customer", body],
      ["POST", "/./ipc/create_customer", body],
      ["POST", "/x/../ipc/create_customer", body],
      ["POST", "/IPC/create_customer", body],
      ["POST", "/Ipc/create_customer", body],
      ["POST", "/ipc./create_customer", body],
      ["POST", "/ipc/create_customer.", body],
      ["POST", "/ipc/create_customer%00", body],
      ["POST", "/ipc\x00/create_customer", body],
      ["POST", "/ipc%C0%AFcreate_customer", body],
      ["POST", "/ipc\xC0\xAFcreate_customer", body],
      ["POST", "/%u0069pc/create_customer", body],
      ["POST", " /ipc/create_customer", body],
      ["POST", "\t/ipc/create_customer", body],
      ["POST", "?/ipc/create_customer", body],
      ["POST", "http://127.0.0.1/ipc/create_customer", body],
      ["GET", `/%66iles?attachment=${attachment}`],
      ["GET", `/FILES?attachment=${attachment}`],
      ["GET", `/Files?path=${document}`],
      ["GET", `/files%2F?path=${document}`],
      ["GET", `?/files?path=${document}`],
      ["GET", `//files?attachment=${attachment}`],
      ["GET", "/%65vents"],
      ["GET", "/Events"],
    ];
    for (const [method, target, sent = ""] of cases) {
      const answer = await raw(method, target, "Origin: http://evil.example\r\n", sent);
      assert.ok([400, 403, 404].includes(answer.status), `${method} ${JSON.stringify(target)}: ${answer.text}`);
      assert.ok(!answer.text.includes(secret) && !answer.text.includes('"ok"') && !answer.text.includes("text/event-stream"), target);
    }
    const names = (await run("list_customers", {})).map((c) => c.name);
    assert.deepEqual(names.sort(), ["made-with-cookie", "made-with-token"]);
  });
});
