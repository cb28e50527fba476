import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { invokeWithRequestKey, pendingKeyOf } from "./requestKey";
import { installFakeBackend, type FakeBackend } from "../test/fakeBackend";

describe("invokeWithRequestKey", () => {
  let backend: FakeBackend;
  let fail = true;
  beforeEach(() => {
    fail = true;
    backend = installFakeBackend().on("record_payment", () => {
      if (fail) throw "Invoice is void or already settled";
      return { payment_id: "p1" };
    });
  });
  afterEach(() => backend.uninstall());

  const sentKeys = () => backend.calls.map((c) => c.args.requestKey);
  const storageKey = pendingKeyOf("record_payment", { invoiceId: "i1", amount: 25 });

  it("re-sends the stored key after a failure and uses a new one after a success", async () => {
    const call = () => invokeWithRequestKey("record_payment", { invoiceId: "i1", amount: 25 });

    await expect(call()).rejects.toBe("Invoice is void or already settled");
    expect(storageKey).toBe('quorvalinde.pending.["record_payment",{"invoiceId":"i1","amount":25}]');
    const pending = localStorage.getItem(storageKey);
    expect(pending).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);

    fail = false;
    await expect(call()).resolves.toEqual({ payment_id: "p1" });
    expect(localStorage.getItem(storageKey)).toBeNull();

    await call();
    const [first, second, third] = sentKeys();
    expect(first).toBe(pending);
    expect(second).toBe(first);
    expect(third).not.toBe(first);
    expect(backend.calls[0].args).toEqual({ invoiceId: "i1", amount: 25, requestKey: first });
  });

  it("keeps calls with different arguments apart", async () => {
    fail = false;
    localStorage.setItem(storageKey, "kept-for-25");
    await invokeWithRequestKey("record_payment", { invoiceId: "i1", amount: 30 });
    await invokeWithRequestKey("record_payment", { invoiceId: "i1", amount: 25 });
    expect(sentKeys()[0]).not.toBe("kept-for-25");
    expect(sentKeys()[1]).toBe("kept-for-25");
  });

  it("replaces a blank stored key, which the back end would refuse on every retry", async () => {
    fail = false;
    localStorage.setItem(storageKey, "   ");
    await invokeWithRequestKey("record_payment", { invoiceId: "i1", amount: 25 });
    expect(String(sentKeys()[0]).trim()).not.toBe("");
  });
});
