import type { Page } from "@playwright/test";
import { build } from "esbuild";
import { fileURLToPath } from "node:url";

/**
 * Loads one module of ui/ into the page as the global `globalName`, bundled on the spot: the entry
 * page does not use the desktop modules yet, so the built dist/ does not carry them.
 */
export async function loadUiModule(page: Page, modulePath: string, globalName: string) {
  const bundle = await build({
    entryPoints: [fileURLToPath(new URL(`../../ui/${modulePath}`, import.meta.url))],
    bundle: true,
    write: false,
    format: "iife",
    globalName,
    target: "es2022",
    define: { "process.env.NODE_ENV": '"production"' },
  });
  const [output] = bundle.outputFiles;
  if (!output) throw new Error(`${modulePath} did not bundle`);
  await page.addScriptTag({ content: output.text });
}
