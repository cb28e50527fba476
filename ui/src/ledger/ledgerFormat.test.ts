import { describe, expect, it } from "vitest";
import { defaultRange, emptyLine, sourceWords, entryTotals, isNegative, money, percentToFraction, ratePercent } from "./ledgerFormat";
import { changedInput, classToForm, emptyClassForm, formToInput } from "./productClassForm";
import { percentOf } from "./TaxRatesCard";
import { productClass } from "../test/records";

describe("ledger figures", () => {
  it.each([
    [1234.5, "1,234.50", false],
    [-1234.5, "-1,234.50", true],
    [-0.004, "0.00", false],
    [0, "0.00", false],
  ])("money(%s) shows %s", (value, text, negative) => {
    expect(money(value)).toBe(text);
    expect(isNegative(value)).toBe(negative);
  });

  it.each([
    ["inventory_adjustment", "Inventory adjustment"],
    ["inv_issue", "Inventory issue"],
    ["po_receipt", "PO receipt"],
    [null, "Manual"],
    ["", "Manual"],
  ])("names the entry source %j as %s", (code, words) => {
    expect(sourceWords(code)).toBe(words);
  });

  it("takes both default dates from the local calendar, also late in the evening of December 31", () => {
    expect(defaultRange(new Date(2026, 11, 31, 23, 30))).toEqual({ startOfYear: "2026-01-01", today: "2026-12-31" });
    expect(defaultRange(new Date(2027, 0, 1, 0, 15))).toEqual({ startOfYear: "2027-01-01", today: "2027-01-01" });
  });
});

describe("the manual entry's balance check", () => {
  const line = (debit: string, credit: string) => ({ ...emptyLine(), debit, credit });
  it.each([
    ["a difference of 0.004", [line("100", ""), line("", "99.996")], true],
    ["a difference of 0.005", [line("100", ""), line("", "99.995")], false],
    ["unreadable fields as zero", [line("abc", ""), line("", "")], true],
    ["a single line", [line("5", "5")], false],
  ])("%s", (_, lines, balanced) => {
    expect(entryTotals(lines).balanced).toBe(balanced);
  });
});

describe("tax rates in percent", () => {
  it.each([
    [0.0875, "8.75%"],
    [0.05, "5%"],
    [1, "100%"],
    [0.123456, "12.3456%"],
  ])("%s shows as %s", (rate, text) => expect(ratePercent(rate)).toBe(text));

  it.each([
    ["100", 1],
    ["8.75", 0.0875],
    ["0", 0],
    ["100.001", null],
    ["-1", null],
    ["abc", null],
    ["", null],
  ])("the field %j sends %s", (text, fraction) => {
    const got = percentToFraction(text);
    if (fraction === null) expect(got).toBeNull();
    else expect(got).toBeCloseTo(fraction, 12);
  });

  it("edits a stored rate as a percent that reads back to the same fraction", () => {
    expect(percentOf(0.0875)).toBe("8.75");
    expect(percentToFraction(percentOf(0.087512345))).toBeCloseTo(0.087512345, 15);
  });
});

describe("the product-class form", () => {
  const stored = productClass({
    id: "c1", code: "RAW", description: "Raw material", inventory_account: "1300", revenue_account: null, cos_account: "5000",
    cos_labor_account: null, cos_overhead_account: null, cos_outsource_account: null, voucher_account: null,
    default_vendor_id: "v1", leadtime_days: 4, force_resale: false, block_autopick: true, non_inventory_default: false,
    inspection_instructions: "Check the heat number", shipping_instructions: "Keep dry", is_default: false, is_active: true,
  });

  it("sends a new class whose slots are all fallback with seven nulls", () => {
    const input = formToInput({ ...emptyClassForm(), code: "RAW", leadtime_days: "soon" });
    expect(input).toEqual({
      code: "RAW", description: "", inventory_account: null, revenue_account: null, cos_account: null, cos_labor_account: null,
      cos_overhead_account: null, cos_outsource_account: null, voucher_account: null, leadtime_days: 0,
      force_resale: false, block_autopick: false, non_inventory_default: false, is_default: false, is_active: true,
    });
  });

  it("sends an edited class as its code and the changed fields only, never the fields it does not show", () => {
    const original = classToForm(stored);
    expect(changedInput(original, { ...original, revenue_account: "4000", cos_account: "", is_active: false })).toEqual({
      code: "RAW", revenue_account: "4000", cos_account: null, is_active: false,
    });
    expect(changedInput(original, original)).toEqual({ code: "RAW" });
  });
});
