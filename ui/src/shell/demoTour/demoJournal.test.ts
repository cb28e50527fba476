import { beforeEach, describe, expect, it } from "vitest";
import { DEMO_JOURNAL_KEY, journalCleanupInputs, journalCompany, journalRecord, readDemoJournal } from "./demoJournal";

describe("the demo tour's journal", () => {
  beforeEach(() => localStorage.clear());

  it("keeps the first company profile and each record once", () => {
    journalCompany({ name: "Own Works" });
    journalCompany({ name: "Larkspur Motion Works" });
    journalRecord("vendor", "v1");
    journalRecord("vendor", "v1");
    expect(readDemoJournal()).toEqual({ company: { name: "Own Works" }, records: [{ kind: "vendor", id: "v1" }] });
  });

  it.each([
    ["not JSON", "{"],
    ["an array", "[]"],
  ])("reads a stored value that is %s as no journal", (_, raw) => {
    localStorage.setItem(DEMO_JOURNAL_KEY, raw);
    expect(readDemoJournal()).toBeNull();
  });

  it("fills the parts' slots in turn and puts records beyond the slots in a further clean-up", () => {
    const records = [
      { kind: "vendor", id: "v" }, { kind: "part", id: "rod" }, { kind: "part", id: "rod-again" },
      { kind: "part", id: "cap" }, { kind: "part", id: "actuator" }, { kind: "native_po", id: "po" },
      { kind: "unknown", id: "x" },
    ];
    const inputs = journalCleanupInputs(records);
    expect(inputs).toHaveLength(2);
    expect(inputs[0]).toMatchObject({ vendor_id: "v", rod_id: "rod", cap_id: "rod-again", actuator_id: "cap", po_id: "po" });
    expect(inputs[1]).toMatchObject({ rod_id: "actuator", vendor_id: null, po_id: null });
  });
});
