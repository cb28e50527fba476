/// <reference types="vitest/config" />
import { defineConfig } from "vite";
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

// The page ships as dist/index.html, one style sheet, its script bundle and the chunks the bundle loads on
// first use (the PDF library, which printing alone needs). The window's policy admits only the page's own
// origin and data: URLs, so every font and image is inlined.
export default defineConfig({
  plugins: [react()],
  base: "/",
  define: { __APP_VERSION__: JSON.stringify(appVersion) },
  resolve: { alias: qrcodeAlias },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    assetsInlineLimit: () => true,
    cssCodeSplit: false,
    modulePreload: false,
    sourcemap: false,
    rolldownOptions: {
      output: {
        entryFileNames: "assets/index-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/index-[hash][extname]",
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
