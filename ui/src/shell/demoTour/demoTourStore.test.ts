import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useErpStore } from "../../stores/erpStore";
import { installFakeBackend, refuse, type FakeBackend } from "../../test/fakeBackend";
import { useDemoTourStore } from "./demoTourStore";

let backend: FakeBackend;
const SAVED = { name: "Tour Test Co", address: null, phone: "555-0100", email: null, tax_id: null, default_terms: "Net 15", default_currency: "USD", onboarding_complete: true };
beforeEach(() => {
  useDemoTourStore.setState(useDemoTourStore.getInitialState(), true);
  useErpStore.setState({ currentView: "dashboard" });
  backend = installFakeBackend();
  backend
    .on("get_company", SAVED)
    .on("update_company", null)
    .on("complete_onboarding", null)
    .on("create_vendor", { id: "v1", vendor_code: "V-1001" })
    .on("register_demo_record", null)
    .on("list_vendors", [])
    .on("list_customers", [])
    .on("list_parts", { parts: [], total: 0 })
    .on("cleanup_demo", null);
});
afterEach(() => backend.uninstall());

const tour = () => useDemoTourStore.getState();

describe("useDemoTourStore", () => {
  it("runs a step once, registers what it made, and moves back and forth without sending again", async () => {
    tour().start();
    await tour().next();
    await tour().next();
    expect(tour()).toMatchObject({ current: 2, executed: 2, highlightId: "v1", _ctx: { vendorId: "v1" } });
    expect(tour().log).toEqual(['V-1001 "Cobalt Ridge Metals" created', "Terms: Net 45 · Lead time: 7 days"]);
    expect(useErpStore.getState().currentView).toBe("vendors");
    expect(backend.calls.find((c) => c.cmd === "register_demo_record")?.args).toEqual({ kind: "vendor", id: "v1" });
    expect(backend.calls.find((c) => c.cmd === "update_company")?.args.input).not.toHaveProperty("default_currency");

    const sent = backend.calls.length;
    tour().back();
    expect(tour()).toMatchObject({ current: 1, log: [], highlightId: null });
    expect(useErpStore.getState().currentView).toBe("settings");
    await tour().next();
    expect(tour()).toMatchObject({ current: 2, executed: 2 });
    expect(backend.calls.length).toBe(sent);
  });

  it("keeps the context and shows the reason when a step fails", async () => {
    backend.on("create_part", refuse("Part description is required"));
    tour().start();
    await tour().next();
    await tour().next();
    await tour().next();
    expect(tour()).toMatchObject({ current: 2, executed: 2, running: false, error: "Part description is required" });
    expect(tour()._ctx).toEqual({ vendorId: "v1", company: SAVED });
  });

  it("ends by clearing what it made, every key sent, puts the company back and starts over from nothing", async () => {
    tour().start();
    await tour().next();
    await tour().next();
    await tour().stop();
    const cleanup = backend.calls.find((c) => c.cmd === "cleanup_demo");
    expect(cleanup?.args.input).toEqual({
      vendor_id: "v1",
      rod_id: null,
      cap_id: null,
      actuator_id: null,
      bom_id: null,
      po_id: null,
      customer_id: null,
      quote_id: null,
      so_id: null,
      invoice_id: null,
      wo_id: null,
    });
    const updates = backend.calls.filter((c) => c.cmd === "update_company");
    expect(updates.at(-1)?.args.input).toEqual({ name: "Tour Test Co", address: null, phone: "555-0100", email: null, tax_id: null, default_terms: "Net 15" });
    const order = backend.calls.map((c) => c.cmd);
    expect(order.lastIndexOf("update_company")).toBeGreaterThan(order.indexOf("cleanup_demo"));
    expect(tour()).toMatchObject({ active: false, current: 0, executed: 0, _ctx: {}, highlightId: null });
  });
});
