import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useCorvantiLinkStore } from "./corvantiLinkStore";
import { installFakeBackend, type FakeBackend } from "../test/fakeBackend";
import { SEED_VERSION, SEED_VERSION_KEY, loadSeedChains } from "./seeds";
import { isWaitStep } from "./types";

let backend: FakeBackend;
const store = () => useCorvantiLinkStore.getState();
beforeEach(() => {
  localStorage.clear();
  backend = installFakeBackend().on("sync_chains", null);
  useCorvantiLinkStore.setState({ links: [] });
});
afterEach(() => backend.uninstall());

describe("seeded chains", () => {
  it("replace the manual chains once per seed version and keep the others", () => {
    const recorded = store().addLink({ name: "Mine", description: "", persona: "General", source: "recorded", steps: [] });
    store().addLink({ name: "Old seed", description: "", persona: "Sales", source: "manual", steps: [] });
    loadSeedChains();
    expect(localStorage.getItem(SEED_VERSION_KEY)).toBe(SEED_VERSION);
    const links = store().links;
    expect(links[0]).toEqual(recorded);
    expect(links.slice(1).map((l) => [l.name, l.folder, l.persona, l.source, l.useCount])).toEqual([
      ["New Sales Order Flow", "Sales", "Sales", "manual", 0],
      ["PO Receive & Stock", "Purchasing", "Purchasing", "manual", 0],
      ["AR Collection Check", "Accounting", "AP", "manual", 0],
      ["Vendor Bill Payment", "Accounting", "AP", "manual", 0],
      ["Customer Lookup", "Sales", "Sales", "manual", 0],
      ["Production Board Review", "Production", "Production", "manual", 0],
      ["Smart Customer Follow-up", "Sales", "Sales", "manual", 0],
      ["End of Day Closeout", "Production", "Production", "manual", 0],
    ]);
    const smart = links.find((l) => l.name === "Smart Customer Follow-up")!;
    expect(smart.steps[0].branches).toEqual([{ condition: "context.customer_id != null && context.customer_id !== ''", goto: 3, label: "existing customer" }]);
    expect(smart.steps.filter((s) => s.type === "action").map((s) => s.actionText)).toEqual(["customer-new", "so-new"]);
    const waits = links.slice(1).flatMap((l) => l.steps.filter(isWaitStep));
    expect(waits.every((s) => s.label.startsWith("[WAIT] "))).toBe(true);
    expect(waits.filter((s) => !s.label.endsWith("(Space when done)")).map((s) => s.label)).toEqual([smart.steps[0].label]);

    store().removeLink(links[1].id);
    loadSeedChains();
    expect(store().links).toHaveLength(8);
  });
});
