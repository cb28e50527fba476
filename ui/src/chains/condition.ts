// The small condition language of chain branches and skip conditions: a tokenizer and a recursive-descent
// parser that evaluates while it parses, over one object of variables. Nothing in a condition is ever run
// as script, and a path reads only own properties.
import type { ChainStep } from "./types";

export const MAX_CONDITION_LENGTH = 4096;
const MAX_LEVEL = 64;

const TOKEN_FORMS: readonly RegExp[] = [
  /===|!==|==|!=|>=|<=|&&|\|\|/y,
  /[()!<>]/y,
  /-?[0-9]+(?:\.[0-9]+)?/y,
  /"(?:\\[\s\S]|[^"\\])*"/y,
  /'(?:\\[\s\S]|[^'\\])*'/y,
  /[A-Za-z_][A-Za-z0-9_]*(?:\.[A-Za-z_][A-Za-z0-9_]*)*/y,
];
const WHITE = /\s*/y;
const COMPARISONS = new Set(["===", "!==", "==", "!=", ">", "<", ">=", "<="]);
const FORBIDDEN = new Set(["__proto__", "prototype", "constructor"]);

const fail = (message: string): never => {
  throw new Error(message);
};

function tokenize(text: string): string[] {
  const tokens: string[] = [];
  let at = 0;
  while (text.slice(at).trim() !== "") {
    WHITE.lastIndex = at;
    WHITE.exec(text);
    at = WHITE.lastIndex;
    let token: string | null = null;
    for (const form of TOKEN_FORMS) {
      form.lastIndex = at;
      const m = form.exec(text);
      if (m) {
        token = m[0];
        break;
      }
    }
    if (token === null) fail("Unsupported condition syntax");
    tokens.push(token!);
    at += token!.length;
  }
  return tokens;
}

type Value = unknown;

function truthy(v: Value): boolean {
  return !(v === false || v === null || v === undefined || v === 0 || v === "" || (typeof v === "number" && Number.isNaN(v)));
}

const DECIMAL = /^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?$/;

/** A string as a number in loose comparisons: trimmed, empty is 0, anything but a decimal number is NaN. */
function stringToNumber(s: string): number {
  const t = s.trim();
  if (t === "") return 0;
  return DECIMAL.test(t) ? Number(t) : NaN;
}

/** The text form of an object: an array its elements joined by ",", any other "[object Object]". */
function objectText(v: object): string {
  if (Array.isArray(v)) return v.map((x) => (x === null || x === undefined ? "" : typeof x === "object" ? objectText(x) : String(x))).join(",");
  return "[object Object]";
}

const isObject = (v: Value): v is object => typeof v === "object" && v !== null;

function looseEquals(a: Value, b: Value): boolean {
  if (a === null || a === undefined || b === null || b === undefined) {
    return (a === null || a === undefined) && (b === null || b === undefined);
  }
  if (typeof a === typeof b) return a === b;
  if (typeof a === "boolean") return looseEquals(a ? 1 : 0, b);
  if (typeof b === "boolean") return looseEquals(a, b ? 1 : 0);
  if (typeof a === "number" && typeof b === "string") return a === stringToNumber(b);
  if (typeof a === "string" && typeof b === "number") return stringToNumber(a) === b;
  if (isObject(a) && (typeof b === "number" || typeof b === "string")) return looseEquals(objectText(a), b);
  if (isObject(b) && (typeof a === "number" || typeof a === "string")) return looseEquals(a, objectText(b));
  return false;
}

function compare(op: string, a: Value, b: Value): boolean {
  switch (op) {
    case "===":
      return a === b;
    case "!==":
      return a !== b;
    case "==":
      return looseEquals(a, b);
    case "!=":
      return !looseEquals(a, b);
  }
  const comparable = (typeof a === "number" && typeof b === "number") || (typeof a === "string" && typeof b === "string");
  if (!comparable) return false;
  const x = a as number | string;
  const y = b as number | string;
  if (op === ">") return x > y;
  if (op === "<") return x < y;
  if (op === ">=") return x >= y;
  return x <= y;
}

function readPath(path: string, variables: Record<string, unknown>): Value {
  const names = path.split(".");
  if (names.some((n) => FORBIDDEN.has(n))) fail("Invalid condition property");
  let current: Value = variables;
  for (const name of names) {
    if (!isObject(current) || !Object.prototype.hasOwnProperty.call(current, name)) return undefined;
    current = (current as Record<string, unknown>)[name];
  }
  return current;
}

function singleQuoted(token: string): string {
  return token.slice(1, -1).replace(/\\(['\\])/g, "$1");
}

class Parser {
  private at = 0;
  constructor(private readonly tokens: string[], private readonly variables: Record<string, unknown>) {}

  parse(): boolean {
    const value = this.or(1);
    if (this.at < this.tokens.length) fail("Unsupported condition syntax");
    return truthy(value);
  }

  private peek(): string | undefined {
    return this.tokens[this.at];
  }

  private or(level: number): Value {
    let value: Value = this.and(level);
    while (this.peek() === "||") {
      this.at++;
      const right = truthy(this.and(level));
      value = truthy(value) || right;
    }
    return value;
  }

  private and(level: number): Value {
    let value: Value = this.comparison(level);
    while (this.peek() === "&&") {
      this.at++;
      const right = truthy(this.comparison(level));
      value = truthy(value) && right;
    }
    return value;
  }

  private comparison(level: number): Value {
    const left = this.primary(level);
    const op = this.peek();
    if (op === undefined || !COMPARISONS.has(op)) return left;
    this.at++;
    const right = this.primary(level);
    return compare(op, left, right);
  }

  private primary(level: number): Value {
    if (level > MAX_LEVEL) fail("Condition nesting is too deep");
    const token = this.peek();
    if (token === "!") {
      this.at++;
      return !truthy(this.primary(level + 1));
    }
    if (token === "(") {
      this.at++;
      const value = this.or(level + 1);
      if (this.peek() !== ")") fail("Missing closing parenthesis");
      this.at++;
      return value;
    }
    return this.value();
  }

  private value(): Value {
    const token = this.peek();
    if (token === undefined) return fail("Missing condition value");
    this.at++;
    switch (token) {
      case "true":
        return true;
      case "false":
        return false;
      case "null":
        return null;
      case "undefined":
        return undefined;
    }
    if (/^-?[0-9]/.test(token)) return Number(token);
    if (token.startsWith('"')) {
      try {
        return JSON.parse(token) as string;
      } catch {
        return fail("Invalid condition value");
      }
    }
    if (token.startsWith("'")) return singleQuoted(token);
    if (!/^[A-Za-z_]/.test(token)) return fail("Invalid condition value");
    return readPath(token, this.variables);
  }
}

/** Evaluates a condition over its variables (`context` for branches, `entity` for skip conditions). */
export function evaluateCondition(text: string, variables: Record<string, unknown>): boolean {
  if (text.length > MAX_CONDITION_LENGTH) fail("Condition is too long");
  return new Parser(tokenize(text), variables).parse();
}

/** Evaluates a condition, counting any error as false. */
export function conditionHolds(text: unknown, variables: Record<string, unknown>): boolean {
  try {
    return evaluateCondition(typeof text === "string" ? text : "", variables);
  } catch {
    return false;
  }
}

/** The text form of an error as the page shows it: "Error: " and the message for the page's own. */
export function errorForm(e: unknown): string {
  return e instanceof Error ? `Error: ${e.message}` : String(e);
}

/** Checks a chain's steps before one is played: every condition must read, every branch land inside. */
export function checkSteps(steps: readonly ChainStep[]): void {
  steps.forEach((step, i) => {
    try {
      if (step.skipIf !== undefined) evaluateCondition(String(step.skipIf), { entity: {} });
      for (const branch of step.branches ?? []) {
        evaluateCondition(typeof branch.condition === "string" ? branch.condition : "", { context: {} });
        const to = branch.goto;
        if (!(typeof to === "number" && Number.isInteger(to) && to >= 0 && to < steps.length)) {
          fail("Branch destination is outside the workflow");
        }
      }
    } catch (e) {
      throw new Error(`Step ${i + 1}: ${errorForm(e)}`);
    }
  });
}
