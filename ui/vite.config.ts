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

// The fonts are files of their own (the style sheet would otherwise carry them as text to be decoded before
// the first frame), and the page asks for every one of them beside its script and style sheet, so they are
// there when the first frame is laid out and no text is drawn twice.
function preloadFonts(): Plugin {
  return {
    name: "preload-fonts",
    transformIndexHtml: {
      order: "post",
      handler(_html, context) {
        const fonts = Object.keys(context.bundle ?? {}).filter((file) => file.endsWith(".woff2")).sort();
        return fonts.map((file) => ({
          tag: "link",
          attrs: { rel: "preload", as: "font", type: "font/woff2", href: `/${file}`, crossorigin: "" },
          injectTo: "head" as const,
        }));
      },
    },
  };
}

// The page ships as dist/index.html, one style sheet, its script bundle, its fonts and the chunks the bundle
// loads on first use (each screen, the chart and PDF libraries). The window's policy admits only the page's
// own origin and data: URLs, so every image is inlined.
export default defineConfig({
  plugins: [react(), preloadFonts()],
  base: "/",
  define: { __APP_VERSION__: JSON.stringify(appVersion) },
  resolve: { alias: qrcodeAlias },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    assetsInlineLimit: (file: string) => !file.endsWith(".woff2"),
    cssCodeSplit: false,
    modulePreload: false,
    sourcemap: false,
    rolldownOptions: {
      output: {
        entryFileNames: "assets/index-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: (asset) => (asset.names[0]?.endsWith(".woff2") ? "assets/[name]-[hash][extname]" : "assets/index-[hash][extname]"),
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
