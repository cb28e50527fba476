// The page's import graph: every module under src/ with the modules it loads (static imports, re-exports and
// late `import()` calls; type-only imports vanish from the built page and are left out). No module may reach
// itself again through that graph, nothing in lib/ may load a store, and the folders stand in ranks: the page's
// code loads its own rank and the ones below, never one above, and no folder reaches itself through the others.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import ts from "typescript";

const SRC = dirname(fileURLToPath(import.meta.url));
const CODE = /\.(ts|tsx)$/;

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return CODE.test(name) && !name.endsWith(".d.ts") ? [path] : [];
  });
}

/** The specifiers a module loads when it runs. */
export function loadedSpecifiers(fileName: string, text: string): string[] {
  const found: string[] = [];
  const visit = (node: ts.Node) => {
    if (ts.isImportDeclaration(node) && ts.isStringLiteral(node.moduleSpecifier) && !node.importClause?.isTypeOnly) {
      found.push(node.moduleSpecifier.text);
    } else if (ts.isExportDeclaration(node) && node.moduleSpecifier && ts.isStringLiteral(node.moduleSpecifier) && !node.isTypeOnly) {
      found.push(node.moduleSpecifier.text);
    } else if (ts.isCallExpression(node) && node.expression.kind === ts.SyntaxKind.ImportKeyword) {
      const [arg] = node.arguments;
      if (arg && ts.isStringLiteralLike(arg)) found.push(arg.text);
    }
    ts.forEachChild(node, visit);
  };
  visit(ts.createSourceFile(fileName, text, ts.ScriptTarget.Latest, false, fileName.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS));
  return found;
}

/** The source file a relative specifier names, or null for packages and for files that hold no code. */
function resolveSpecifier(from: string, specifier: string, known: ReadonlySet<string>): string | null {
  if (!specifier.startsWith(".")) return null;
  const base = resolve(dirname(from), specifier);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, "index.ts"), join(base, "index.tsx")]) {
    if (known.has(candidate)) return candidate;
  }
  return null;
}

export type Graph = ReadonlyMap<string, readonly string[]>;

export function importGraph(files: readonly { path: string; text: string }[]): Graph {
  const known = new Set(files.map((f) => f.path));
  return new Map(
    files.map((f) => [f.path, loadedSpecifiers(f.path, f.text).flatMap((s) => resolveSpecifier(f.path, s, known) ?? [])]),
  );
}

/** Each circle of the graph once, as the modules on it from its first-found member back to that member. */
export function circles(graph: Graph): string[][] {
  const found: string[][] = [];
  const done = new Set<string>();
  const onPath: string[] = [];
  const onPathSet = new Set<string>();
  const walk = (node: string) => {
    onPath.push(node);
    onPathSet.add(node);
    for (const next of graph.get(node) ?? []) {
      if (onPathSet.has(next)) found.push([...onPath.slice(onPath.indexOf(next)), next]);
      else if (!done.has(next)) walk(next);
    }
    onPath.pop();
    onPathSet.delete(node);
    done.add(node);
  };
  for (const node of [...graph.keys()].sort()) if (!done.has(node)) walk(node);
  return found;
}

const isStore = (path: string) => path.startsWith(join(SRC, "stores") + "/") || /Store\.tsx?$/.test(path);
const isLib = (path: string) => path.startsWith(join(SRC, "lib") + "/");

/** The lib/ modules that load a store, as "lib module -> store". */
export function libStoreImports(graph: Graph): string[] {
  return [...graph].flatMap(([from, tos]) => (isLib(from) ? tos.filter(isStore).map((to) => `${show(from)} -> ${show(to)}`) : []));
}

const show = (path: string) => relative(SRC, path);

/**
 * The page's folders from the bottom up. lib/ holds plain helpers, the bridge and the table of views; test/ the
 * stand-in back end that only tests load. stores/ holds the app-wide state (toasts, the context menu, keys, the
 * connection, navigation, the tour's door), which loads nothing but lib/. The kit holds the blocks every screen is
 * built from (dialogs, icons, the context menu, PDF saving, typing guards, prefill, settings messages) and shows
 * that state. The domains sit above: each one's screens, stores and command types, with records/ (the lists,
 * forms and panels of a record screen, which load the access rules, the notes and the chains' links) and system/
 * (back-ups, diagnostics, sample data: a domain of its own on the back end). The shell sits on top: the frame,
 * the screen table, the settings pages, the tour, and the chain views that read every domain.
 */
export const RANKS: readonly (readonly string[])[] = [
  ["lib", "test"],
  ["stores"],
  ["kit"],
  [
    "access", "board", "chains", "corrections", "exchange", "inventory", "ledger", "master_data", "payables",
    "production", "purchasing", "receivables", "records", "sales", "system",
  ],
  ["shell", "."],
];

/** The folder a module sits in under src/ ("." for the files at its top). */
export const folderOf = (path: string) => {
  const parts = relative(SRC, path).split("/");
  return parts.length > 1 ? parts[0] : ".";
};

const rankOf = (folder: string) => RANKS.findIndex((rank) => rank.includes(folder));

/** Tests stand beside the code they test and may load a higher rank to draw the frame around it. */
const isTest = (path: string) => /\.test\.tsx?$/.test(path);

/** Each load of a higher folder by the page's own code, as "module -> module", and each folder no rank names. */
export function rankBreaches(graph: Graph): string[] {
  const unranked = [...new Set([...graph.keys()].map(folderOf))].filter((f) => rankOf(f) < 0).map((f) => `${f}/ has no rank`);
  const upward = [...graph].flatMap(([from, tos]) => {
    const rank = rankOf(folderOf(from));
    if (isTest(from) || rank < 0) return [];
    return tos.filter((to) => rankOf(folderOf(to)) > rank).map((to) => `${show(from)} -> ${show(to)}`);
  });
  return [...unranked, ...upward];
}

/** The folders' own graph, from the page's code without its tests. */
export function folderGraph(graph: Graph): Graph {
  const edges = new Map<string, Set<string>>();
  for (const [from, tos] of graph) {
    if (isTest(from)) continue;
    const a = folderOf(from);
    if (!edges.has(a)) edges.set(a, new Set());
    for (const to of tos) if (folderOf(to) !== a) edges.get(a)!.add(folderOf(to));
  }
  return new Map([...edges].map(([a, bs]) => [a, [...bs].sort()]));
}

describe("the page's import graph", () => {
  const graph = importGraph(sourceFiles(SRC).map((path) => ({ path, text: readFileSync(path, "utf8") })));

  it("has no circle", () => {
    expect(circles(graph).map((c) => c.map(show).join(" -> "))).toEqual([]);
  });

  it("keeps the stores out of lib/", () => {
    expect(libStoreImports(graph)).toEqual([]);
  });

  it("loads no folder of a higher rank", () => {
    expect(rankBreaches(graph)).toEqual([]);
  });

  it("has no circle between folders", () => {
    expect(circles(folderGraph(graph)).map((c) => c.join(" -> "))).toEqual([]);
  });

  it("sees the screens the screen table loads late", () => {
    expect((graph.get(join(SRC, "shell/screens.tsx")) ?? []).map(show)).toContain("sales/SalesOrdersScreen.tsx");
  });
});

describe("the import walk", () => {
  const at = (name: string) => join(SRC, "fixture", name);
  const graphOf = (files: Record<string, string>) => importGraph(Object.entries(files).map(([name, text]) => ({ path: at(name), text })));

  it.each([
    ["a static import", `import { b } from "./b";`],
    ["a side-effect import", `import "./b";`],
    ["a re-export", `export { b } from "./b";`],
    ["a late import", `const B = () => import("./b");`],
    ["an import with a type beside a value", `import { type B, b } from "./b";`],
  ])("follows %s", (_, text) => {
    expect(circles(graphOf({ "a.ts": text, "b.ts": `import { a } from "./a";` }))).toEqual([[at("a.ts"), at("b.ts"), at("a.ts")]]);
  });

  it.each([
    ["a type-only import", `import type { B } from "./b";`],
    ["a type-only re-export", `export type { B } from "./b";`],
    ["a package", `import { b } from "b";`],
    ["a style sheet", `import "./b.css";`],
  ])("leaves out %s", (_, text) => {
    expect(circles(graphOf({ "a.ts": text, "b.ts": `import { a } from "./a";` }))).toEqual([]);
  });

  it("resolves folders, .tsx files and parent paths", () => {
    const graph = importGraph([
      { path: join(SRC, "x/a.ts"), text: `import "../y"; import "./c";` },
      { path: join(SRC, "y/index.ts"), text: "" },
      { path: join(SRC, "x/c.tsx"), text: "" },
    ]);
    expect(graph.get(join(SRC, "x/a.ts"))).toEqual([join(SRC, "y/index.ts"), join(SRC, "x/c.tsx")]);
  });

  it("names a load of a higher rank, a folder without a rank and a circle between folders, and lets tests reach up", () => {
    const graph = importGraph([
      { path: join(SRC, "kit/a.ts"), text: `import "../sales/b";` },
      { path: join(SRC, "kit/a.test.ts"), text: `import "../shell/c";` },
      { path: join(SRC, "sales/b.ts"), text: `import "../ledger/d";` },
      { path: join(SRC, "ledger/d.ts"), text: `import "../sales/e";` },
      { path: join(SRC, "sales/e.ts"), text: `import "../kit/a";` },
      { path: join(SRC, "shell/c.ts"), text: "" },
      { path: join(SRC, "widgets/f.ts"), text: `import "../lib/g";` },
      { path: join(SRC, "lib/g.ts"), text: "" },
    ]);
    expect(rankBreaches(graph)).toEqual(["widgets/ has no rank", "kit/a.ts -> sales/b.ts"]);
    expect(circles(folderGraph(graph))).toEqual([
      ["kit", "sales", "kit"],
      ["sales", "ledger", "sales"],
    ]);
  });

  it("finds a circle through three modules and a lib module loading a store", () => {
    const graph = importGraph([
      { path: join(SRC, "lib/a.ts"), text: `import "../stores/s"; import "../sales/orderStore";` },
      { path: join(SRC, "stores/s.ts"), text: `import "../sales/orderStore";` },
      { path: join(SRC, "sales/orderStore.ts"), text: `import "../lib/a";` },
    ]);
    expect(circles(graph).length).toBeGreaterThan(0);
    expect(libStoreImports(graph)).toEqual(["lib/a.ts -> stores/s.ts", "lib/a.ts -> sales/orderStore.ts"]);
  });
});
