import { create } from "qrcode";
import { describe, expect, it } from "vitest";
import { QR_MAX_BYTES, qrSymbol } from "./qrSymbol";
import { chainPayload, decodeSharePayload, describeSharePayload, encodeSharePayload, entityPayload, expandSteps, type SharePayload } from "./sharePayload";

const base64 = (json: string) => Buffer.from(json, "utf8").toString("base64");

describe("share payloads", () => {
  it("writes a record as the prefix and Base64 of its compact JSON, leaving out a missing label", () => {
    const labelled = encodeSharePayload(entityPayload("customers", "c-1", "C-1001 — Acme"));
    expect(labelled).toBe("QVLQR:" + base64('{"t":"e","v":"customers","id":"c-1","l":"C-1001 — Acme"}'));
    expect(decodeSharePayload(labelled)).toEqual({ t: "e", v: "customers", id: "c-1", l: "C-1001 — Acme" });
    expect(encodeSharePayload(entityPayload("parts", "p-9"))).toBe("QVLQR:" + base64('{"t":"e","v":"parts","id":"p-9"}'));
  });

  it("carries a chain whose name is outside ASCII unchanged, with its steps in compact form", () => {
    const chain = {
      name: "Überprüfung – 発注 🚚",
      persona: "Purchasing",
      steps: [
        { type: "navigate", view: "purchasing", label: "Purchase Orders" },
        { view: "customers", entityId: "${context.customer_id}", fieldId: "name", label: "[WAIT] Pick the customer" },
        { type: "action", view: "sales_orders", actionText: "so-new", label: "", skipIf: "entity.status == 'closed'", branches: [{ condition: "true", goto: 0, label: "loop" }] },
      ],
    };
    const text = encodeSharePayload(chainPayload(chain));
    expect(text).toMatch(/^QVLQR:[A-Za-z0-9+/]+=*$/);
    const decoded = decodeSharePayload(text);
    expect(decoded).toEqual({
      t: "c",
      n: "Überprüfung – 発注 🚚",
      p: "Purchasing",
      s: [
        { t: "n", v: "purchasing", l: "Purchase Orders" },
        { t: "n", v: "customers", id: "${context.customer_id}", l: "[WAIT] Pick the customer" },
        { t: "a", v: "sales_orders", a: "so-new" },
      ],
    });
    // Field focus, skip conditions and branches stay behind; the WAIT marker travels in the label.
    expect(expandSteps((decoded as { s: unknown }).s)).toEqual([
      { type: "navigate", view: "purchasing", label: "Purchase Orders" },
      { type: "navigate", view: "customers", entityId: "${context.customer_id}", label: "[WAIT] Pick the customer" },
      { type: "action", view: "sales_orders", actionText: "so-new", label: "Click: so-new" },
    ]);
  });

  it("expands compact steps without labels or members to their defaults and passes over what is not a step", () => {
    expect(expandSteps([{ t: "n", v: "invoices" }, { t: "a" }, { t: "z", v: "parts", id: "p-1" }, "junk", null, [1]])).toEqual([
      { type: "navigate", view: "invoices", label: "invoices" },
      { type: "action", view: "", actionText: "", label: "Click: " },
      { type: "navigate", view: "parts", entityId: "p-1", label: "parts" },
    ]);
    expect(expandSteps("not a list")).toEqual([]);
  });

  it.each([
    ["the prefix in lower case", "qvlqr:" + base64('{"t":"e","v":"parts","id":"p"}')],
    ["no prefix", base64('{"t":"e","v":"parts","id":"p"}')],
    ["a letter outside Base64", "QVLQR:eyJ0Ijoi!SJ9"],
    ["Base64 without its padding", "QVLQR:" + base64('{"t":"cc"}').replace(/=+$/, "")],
    ["cut-off Base64", "QVLQR:" + base64('{"t":"e","v":"parts","id":"p"}').slice(0, -5)],
    ["bytes that are not UTF-8", "QVLQR:" + Buffer.from([0x7b, 0xff, 0xfe, 0x7d]).toString("base64")],
    ["text that is not JSON", "QVLQR:" + base64("t=e")],
    ["a JSON array", "QVLQR:" + base64('[{"t":"e"}]')],
    ["an object without a kind", "QVLQR:" + base64('{"v":"parts"}')],
    ["a kind that is not a text", "QVLQR:" + base64('{"t":1}')],
    ["the bare prefix", "QVLQR:"],
  ])("does not take %s for a payload", (_case, text) => {
    expect(decodeSharePayload(text)).toBeNull();
  });

  it.each<[SharePayload, string | null]>([
    [{ t: "e", v: "customers", id: "c-1", l: "C-1001 — Acme" }, "Entity: C-1001 — Acme (customers)"],
    [{ t: "e", v: "parts", id: "p-9" }, "Entity: p-9 (parts)"],
    [{ t: "c", n: "Month end", p: "Accounting", s: [] }, "Chain: Month end"],
    [{ t: "ec", v: "sales_orders", id: "so-1", l: "SO-1001", n: "Ship it", s: [] }, "SO-1001 + Chain: Ship it"],
    [{ t: "ec", v: "sales_orders", id: "so-1", n: "Ship it", s: [] }, "so-1 + Chain: Ship it"],
    [{ t: "f", v: "customers", f: { name: "Acme", email: "a@b.c" } }, "Prefill customers: name, email"],
    [{ t: "x", anything: 1 }, null],
  ])("describes %j", (payload, description) => {
    expect(decodeSharePayload(encodeSharePayload(payload))).toEqual(payload);
    expect(describeSharePayload(payload)).toBe(description);
  });
});

// A checkout whose node_modules predates the generator builds with a stand-in (vite.config.ts).
const generatorInstalled = (() => {
  try {
    create("x");
    return true;
  } catch {
    return false;
  }
})();

describe.skipIf(!generatorInstalled)("QR symbols", () => {
  it("fits one level-M byte-mode code up to 2,331 bytes and refuses a byte more", () => {
    expect(qrSymbol("x".repeat(QR_MAX_BYTES), 1).size).toBe(177 + 2);
    expect(() => qrSymbol("x".repeat(QR_MAX_BYTES + 1), 1)).toThrow("2332 bytes is more than one QR code holds (2,331)");
  });

  it("draws a short payload in a small code inside its quiet zone", () => {
    const { size, path } = qrSymbol(encodeSharePayload(entityPayload("parts", "p-9")), 1);
    // 50 bytes: version 4 at level M (33 modules a side).
    expect(size).toBe(33 + 2);
    expect(path.startsWith("M1 1h1v1h-1z")).toBe(true); // the finder pattern's corner
    expect(path).not.toMatch(/M0 |M\d+ 0h/);
  });
});
