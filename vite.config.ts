import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

const uiRoot = fileURLToPath(new URL("./ui", import.meta.url));
const repoRoot = fileURLToPath(new URL(".", import.meta.url));
const distDir = fileURLToPath(new URL("./dist", import.meta.url));

// A worker has no document: the entity decoder of the Markdown parser gets its form that needs
// none (the one its package names for workers) instead of the browser's.
function withoutDocument(): Plugin {
  const decoder = fileURLToPath(
    new URL("./node_modules/decode-named-character-reference/index.js", import.meta.url),
  );
  return {
    name: "velmora-worker-without-document",
    enforce: "pre",
    resolveId: (id) => (id === "decode-named-character-reference" ? decoder : null),
  };
}

export default defineConfig({
  root: uiRoot,
  // Absolute paths: the host serves the bundle at the root of its own origin, as does a preview server.
  base: "/",
  plugins: [react()],
  // Module workers, as the pages start them; their chunks are files of dist/ like the rest.
  worker: { format: "es", plugins: () => [withoutDocument()] },
  server: { host: "127.0.0.1", port: 5173, strictPort: true },
  build: {
    outDir: distDir,
    emptyOutDir: true,
    // The host embeds every file of dist/; inlined assets would turn into data: URLs instead.
    assetsInlineLimit: 0,
    // The module preload polyfill would be an inline script, which the page's policy refuses.
    modulePreload: { polyfill: false },
  },
  test: {
    root: repoRoot,
    environment: "jsdom",
    include: ["ui/**/*.test.{ts,tsx}", "tests/**/*.test.{ts,tsx}"],
    // A guard against hangs, not a speed check: on a loaded shared machine a sound test that
    // starts servers or bundles code can take several seconds.
    testTimeout: 20_000,
    hookTimeout: 20_000,
    // expect.poll's bound likewise (its own is 1 s): ui/testing/setup.ts sets findBy…'s and waitFor's.
    expect: { poll: { timeout: 15_000 } },
    setupFiles: ["ui/testing/setup.ts"],
    // Days are the user's local days: a zone behind UTC shows a day read from an ISO time in UTC.
    env: { TZ: "America/Mexico_City" },
  },
});
