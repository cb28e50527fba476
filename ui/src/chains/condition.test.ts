import { describe, expect, it } from "vitest";
import { checkSteps, evaluateCondition } from "./condition";

const EXISTING = "context.customer_id != null && context.customer_id !== ''";
const nested = (n: number) => "(".repeat(n) + "1" + ")".repeat(n);

describe("condition language", () => {
  it.each<[string, Record<string, unknown>, boolean]>([
    [EXISTING, { context: {} }, false],
    [EXISTING, { context: { customer_id: "" } }, false],
    [EXISTING, { context: { customer_id: "abc" } }, true],
    ["entity.total > 5000", { entity: { total: 7500 } }, true],
    ["entity.total > 5000", { entity: { total: "7500" } }, false],
    ["entity.name >= 'b'", { entity: { name: "c" } }, true],
    ["1 == '1'", {}, true],
    ["1 === '1'", {}, false],
    ["null == undefined", {}, true],
    ["null == 0", {}, false],
    ["true == 1", {}, true],
    ["'' == 0", {}, true],
    ["'0x10' == 16", {}, false],
    ["entity.tags == 'a,b'", { entity: { tags: ["a", "b"] } }, true],
    ["entity.o == '[object Object]'", { entity: { o: {} } }, true],
    ["entity.missing.deeper == undefined", { entity: {} }, true],
    ["entity.toString", { entity: {} }, false],
    ["!0", {}, true],
    ["!'x'", {}, false],
    ["(1)", {}, true],
    ["-2.5 < -2", {}, true],
    ["'it\\'s' === \"it's\"", {}, true],
    ['"\\u0041" === \'A\'', {}, true],
    ["false || 0 || 'x'", {}, true],
    ["1 && 0", {}, false],
    ["context.a  ", { context: { a: 1 } }, true],
    [nested(63), {}, true],
  ])("%s over %j is %s", (text, variables, expected) => {
    expect(evaluateCondition(text, variables)).toBe(expected);
  });

  it.each<[string, string]>([
    ["a < b < c", "Unsupported condition syntax"],
    ["a-1", "Unsupported condition syntax"],
    ["a = 1", "Unsupported condition syntax"],
    ["x.__proto__", "Invalid condition property"],
    ["constructor", "Invalid condition property"],
    ["context.prototype == 1", "Invalid condition property"],
    ["(1", "Missing closing parenthesis"],
    ["", "Missing condition value"],
    ["1 ==", "Missing condition value"],
    ["== 1", "Invalid condition value"],
    [")", "Invalid condition value"],
    [nested(64), "Condition nesting is too deep"],
    ["!".repeat(64) + "1", "Condition nesting is too deep"],
    ["1 ".repeat(2048) + "1", "Condition is too long"],
  ])("%s fails with %s", (text, message) => {
    expect(() => evaluateCondition(text, {})).toThrow(new Error(message));
  });

  it("takes 4096 characters and refuses 4097", () => {
    const accepted = "'" + "x".repeat(4094) + "'";
    expect(accepted).toHaveLength(4096);
    expect(evaluateCondition(accepted, {})).toBe(true);
    expect(() => evaluateCondition(accepted + " ", {})).toThrow("Condition is too long");
  });

  it("never reads inherited properties or runs what it is given", () => {
    expect(evaluateCondition("context.hasOwnProperty", { context: {} })).toBe(false);
    expect(() => evaluateCondition("alert(1)", {})).toThrow("Unsupported condition syntax");
  });
});

describe("step check", () => {
  it("names the first step whose condition or destination is wrong", () => {
    const steps = [
      { label: "a" },
      { label: "b", skipIf: "entity.total > 5" },
      { label: "c", branches: [{ condition: "context.x ==", goto: 0, label: "x" }] },
    ];
    expect(() => checkSteps(steps)).toThrow("Step 3: Error: Missing condition value");
    expect(() => checkSteps([{ label: "a", branches: [{ condition: "true", goto: 1, label: "out" }] }])).toThrow(
      "Step 1: Error: Branch destination is outside the workflow",
    );
    expect(() => checkSteps([{ label: "a", branches: [{ condition: "true", goto: 0.5, label: "half" }] }])).toThrow("outside the workflow");
    expect(() => checkSteps([{ label: "a", skipIf: "entity." }])).toThrow("Step 1: Error: Unsupported condition syntax");
    expect(() => checkSteps(steps.slice(0, 2))).not.toThrow();
  });
});
