// Each command's page type sits in the commands.ts of the folder its handler sits in: the one of
// app/ipc/<domain>/ that registers the name is the one of ui/src/<domain>/ that types it.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const SRC = dirname(fileURLToPath(import.meta.url));
const HANDLERS = join(SRC, "../../app/ipc");

function files(dir: string, keep: (name: string) => boolean): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return files(path, keep);
    return keep(name) ? [path] : [];
  });
}

/** Every command name a handler source registers (`t.on("name", ...)`, `t.on_text("name", ...)`). */
export function registeredNames(text: string): string[] {
  return [...text.matchAll(/\bt\.on(?:_\w+)?\(\s*"([a-z][a-z0-9_]*)"/g)].map((m) => m[1]);
}

/** The members of a page file's `export interface ...Commands { ... }` blocks. */
export function typedNames(text: string): string[] {
  return [...text.matchAll(/export interface \w+Commands \{\n([\s\S]*?)\n\}/g)].flatMap((block) =>
    [...block[1].matchAll(/^ {2}"?([a-z][a-z0-9_]*)"?\??: /gm)].map((m) => m[1]),
  );
}

/** The domain folder of each registered command, from app/ipc/<domain>/. */
export function handlerFolders(sources: readonly { folder: string; text: string }[]): Map<string, string> {
  return new Map(sources.flatMap(({ folder, text }) => registeredNames(text).map((name) => [name, folder] as const)));
}

/** "name: typed in <page folder>, handled in <handler folder>" for each command whose two folders differ. */
export function misfiled(pages: readonly { folder: string; text: string }[], handlers: ReadonlyMap<string, string>): string[] {
  return pages.flatMap(({ folder, text }) =>
    typedNames(text).flatMap((name) => {
      const handled = handlers.get(name);
      return handled !== undefined && handled !== folder ? [`${name}: typed in ${folder}, handled in ${handled}`] : [];
    }),
  );
}

const domainOf = (root: string, path: string) => relative(root, path).split("/")[0];

describe("the page's command types", () => {
  const handlerSources = readdirSync(HANDLERS)
    .filter((name) => statSync(join(HANDLERS, name)).isDirectory())
    .flatMap((domain) => files(join(HANDLERS, domain), (n) => n.endsWith(".cpp") && !n.endsWith("_test.cpp")))
    .map((path) => ({ folder: domainOf(HANDLERS, path), text: readFileSync(path, "utf8") }));
  const handlers = handlerFolders(handlerSources);
  const pages = readdirSync(SRC)
    .filter((name) => name !== "lib" && statSync(join(SRC, name)).isDirectory())
    .flatMap((name) => files(join(SRC, name), (n) => n === "commands.ts"))
    .map((path) => ({ folder: domainOf(SRC, path), text: readFileSync(path, "utf8") }));

  it("reads the handler folders", () => {
    expect(handlers.size).toBeGreaterThan(200);
    expect(handlers.get("record_payment")).toBe("receivables");
  });

  it("sit in the folder of their handler", () => {
    expect(misfiled(pages, handlers)).toEqual([]);
  });

  it("sit only in folders that hold handlers", () => {
    const domains = new Set(handlers.values());
    expect(pages.map((p) => p.folder).filter((folder) => !domains.has(folder))).toEqual([]);
  });
});

describe("the command folder check", () => {
  it("reads both kinds of registration and the members of a commands block", () => {
    expect(registeredNames(`t.on("a_b", f);\n  t.on_text("c",\n g);\n t.once("x")`)).toEqual(["a_b", "c"]);
    const page = `export interface XCommands {\n  /** doc */\n  a_b: Command<NoArgs, null>;\n  c?: Command<NoArgs, null>;\n}\ntype Y = {\n  d: number;\n};`;
    expect(typedNames(page)).toEqual(["a_b", "c"]);
  });

  it("names a command typed in one folder and handled in another", () => {
    const handlers = handlerFolders([
      { folder: "receivables", text: `t.on("record_payment", f);` },
      { folder: "sales", text: `t.on("create_quote", f);` },
    ]);
    const sales = `export interface SalesCommands {\n  create_quote: Command<NoArgs, null>;\n  record_payment: Command<NoArgs, null>;\n}`;
    expect(misfiled([{ folder: "sales", text: sales }], handlers)).toEqual(["record_payment: typed in sales, handled in receivables"]);
  });
});
