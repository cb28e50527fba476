import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { invoke, listen } from "./bridge";
import { deferred, installFakeBackend, refuse, type FakeBackend } from "../test/fakeBackend";

describe("invoke in the desktop window", () => {
  let backend: FakeBackend;
  beforeEach(() => {
    backend = installFakeBackend();
  });
  afterEach(() => backend.uninstall());

  it("posts the name and arguments and resolves with the decoded result", async () => {
    backend.on("list_customers", (args) => [{ id: "c1", name: `match ${String(args.search)}` }]);
    await expect(invoke("list_customers", { search: "bolt" })).resolves.toEqual([{ id: "c1", name: "match bolt" }]);
    expect(backend.calls).toEqual([{ cmd: "list_customers", args: { search: "bolt" } }]);
  });

  it("rejects with the back end's text itself, and with the dispatcher's text for unknown commands", async () => {
    backend.on("get_customer_detail", refuse("Customer not found"));
    await expect(invoke("get_customer_detail", { id: "x" })).rejects.toBe("Customer not found");
    // @ts-expect-error: a name outside the back end's command map fails the type check
    await expect(invoke("no_such_command")).rejects.toBe("Command no_such_command not found");
  });

  it("hands each answer to its own caller when answers arrive out of order", async () => {
    const slow = deferred();
    backend.on("list_parts", () => slow.promise).on("list_vendors", "fast answer");
    const first = invoke("list_parts");
    const second = invoke("list_vendors");
    await expect(second).resolves.toBe("fast answer");
    slow.resolve("slow answer");
    await expect(first).resolves.toBe("slow answer");
  });
});

describe("invoke in a browser", () => {
  let fetchMock: ReturnType<typeof vi.fn>;
  const reply = (body: unknown, status = 200) =>
    Promise.resolve(new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } }));

  beforeEach(() => {
    fetchMock = vi.fn();
    vi.stubGlobal("fetch", fetchMock);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("posts to /ipc/<command>, leaving the launch credential to the browser's cookie, and unwraps {ok}", async () => {
    fetchMock.mockReturnValue(reply({ ok: { id: "c1" } }));
    await expect(invoke("create_customer", { input: { name: "Acme" } })).resolves.toEqual({ id: "c1" });
    const [url, init] = fetchMock.mock.calls[0] as [string, RequestInit];
    expect(url).toBe("/ipc/create_customer");
    expect(init.method).toBe("POST");
    expect(init.headers).toEqual({ "Content-Type": "application/json" });
    expect(JSON.parse(init.body as string)).toEqual({ input: { name: "Acme" } });
  });

  it.each([
    ["an error reply", () => reply({ error: "Customer not found" }), "Customer not found"],
    ["a refused token", () => reply({ error: "Missing or invalid launch token" }, 403), "Missing or invalid launch token"],
    ["a reply that is no JSON", () => Promise.resolve(new Response("<html>", { status: 500 })), "Request failed with status 500"],
    ["a lost connection", () => Promise.reject(new TypeError("Failed to fetch")), "Failed to fetch"],
  ])("rejects with text on %s", async (_name, answer, text) => {
    fetchMock.mockImplementation(answer);
    await expect(invoke("get_customer_detail", { id: "x" })).rejects.toBe(text);
  });

  it("answers the shell's version query itself and refuses what a browser cannot do", async () => {
    await expect(invoke("plugin:app|version")).resolves.toBe("1.0.1");
    await expect(invoke("plugin:shell|open", { path: "file:///etc/passwd" })).rejects.toMatch(/Not allowed/);
    await expect(invoke("plugin:process|exit", { code: 0 })).rejects.toMatch(/not allowed/);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("opens allowed addresses in a new browser tab", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await expect(invoke("plugin:shell|open", { path: "https://example.com/x" })).resolves.toBeNull();
    expect(open).toHaveBeenCalledWith("https://example.com/x", "_blank", "noopener,noreferrer");
  });

  it("receives events from the server's event stream", async () => {
    const sources: { url: string; onmessage?: (m: { data: string }) => void; close: () => void }[] = [];
    vi.stubGlobal(
      "EventSource",
      class {
        onmessage?: (m: { data: string }) => void;
        close = vi.fn();
        constructor(readonly url: string) {
          sources.push(this);
        }
      },
    );
    const seen: unknown[] = [];
    const unlisten = await listen("chain-schedule-fired", (e) => seen.push(e.payload));
    expect(sources).toHaveLength(1);
    expect(sources[0].url).toBe("/events");
    sources[0].onmessage!({ data: JSON.stringify({ event: "chain-schedule-fired", payload: { schedule_id: "s1" } }) });
    sources[0].onmessage!({ data: JSON.stringify({ event: "other", payload: 1 }) });
    sources[0].onmessage!({ data: "not json" });
    expect(seen).toEqual([{ schedule_id: "s1" }]);
    unlisten();
    expect(sources[0].close).toHaveBeenCalled();
  });
});

describe("listen", () => {
  it("delivers the event object to the handler until unlisten", async () => {
    const backend = installFakeBackend();
    const seen: unknown[] = [];
    const unlisten = await listen("chain-schedule-fired", (e) => seen.push(e));
    backend.emit("chain-schedule-fired", { chain_id: "k1" });
    backend.emit("something-else", {});
    unlisten();
    backend.emit("chain-schedule-fired", { chain_id: "k2" });
    expect(seen).toEqual([{ event: "chain-schedule-fired", id: expect.any(Number), payload: { chain_id: "k1" } }]);
    backend.uninstall();
  });
});
