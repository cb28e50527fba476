/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

// A checkout whose node_modules is shared with an older one may lack the QR generator: it builds with a
// stand-in that says so, rather than failing the whole build.
function installed(name: string): boolean {
  try {
    createRequire(import.meta.url).resolve(name);
    return true;
  } catch {
    return false;
  }
}
const qrcodeAlias: Record<string, string> = installed("qrcode") ? {} : { qrcode: fileURLToPath(new URL("./src/chains/qrcodeMissing.ts", import.meta.url)) };

// The program's version is the one of project() in CMakeLists.txt; the page reads it as APP_VERSION.
const cmakeLists = readFileSync(fileURLToPath(new URL("../CMakeLists.txt", import.meta.url)), "utf8");
const appVersion = /project\(\S+ VERSION ([0-9.]+)/.exec(cmakeLists)?.[1];
if (!appVersion) throw new Error("CMakeLists.txt names no project VERSION");

// The page ships as dist/index.html, one style sheet, its fonts, its start script and the chunks the script loads
// on first use (the screens, the PDF library, which printing alone needs). The window's policy admits only the
// page's own origin and data: URLs: images are inlined, the fonts are files of the page's origin.
//
// Each font is named in the page's head, so the browser fetches it beside the style sheet and lays out the
// first screen in it: a face only inlined in the sheet is read once text needs it, after a first layout in the
// system's fallback faces (whose lookup is dear in a fresh browser) and before a second one. They are asked for
// at low priority, so that the style sheet and the start script, which the first frame waits for, are not
// queued behind them on the server's few connections.
function preloadFonts(): Plugin {
  return {
    name: "preload-fonts",
    transformIndexHtml: {
      order: "post",
      handler(_html, ctx) {
        const fonts = Object.keys(ctx.bundle ?? {}).filter((name) => name.endsWith(".woff2"));
        return fonts.sort().map((name) => ({
          tag: "link",
          attrs: { rel: "preload", href: `/${name}`, as: "font", type: "font/woff2", crossorigin: "", fetchpriority: "low" },
          injectTo: "head",
        }));
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), preloadFonts()],
  base: "/",
  define: { __APP_VERSION__: JSON.stringify(appVersion) },
  resolve: { alias: qrcodeAlias },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    assetsInlineLimit: (file) => !file.endsWith(".woff2"),
    cssCodeSplit: false,
    modulePreload: false,
    sourcemap: false,
    rolldownOptions: {
      output: {
        entryFileNames: "assets/index-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: (asset) =>
          asset.names.some((n) => n.endsWith(".woff2")) ? "assets/[name]-[hash][extname]" : "assets/index-[hash][extname]",
      },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    restoreMocks: true,
  },
});
