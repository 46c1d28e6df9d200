import type { Page } from "@playwright/test";
import { build } from "esbuild";
import { fileURLToPath } from "node:url";

/**
 * Bundles one module on the spot and loads it into the page as the global `globalName`. `env`
 * stands in for the build settings Vite would put under `import.meta.env`.
 */
export async function loadModule(
  page: Page,
  entry: string,
  globalName: string,
  env: Record<string, string> = {},
) {
  const bundle = await build({
    entryPoints: [entry],
    bundle: true,
    write: false,
    format: "iife",
    globalName,
    target: "es2022",
    define: { "process.env.NODE_ENV": '"production"', "import.meta.env": JSON.stringify(env) },
  });
  const [output] = bundle.outputFiles;
  if (!output) throw new Error(`${entry} did not bundle`);
  await page.addScriptTag({ content: output.text });
}

/**
 * Loads one module of ui/ into the page as the global `globalName`, for the specs that drive one
 * area on the blank page instead of the whole app.
 */
export function loadUiModule(page: Page, modulePath: string, globalName: string) {
  return loadModule(
    page,
    fileURLToPath(new URL(`../../ui/${modulePath}`, import.meta.url)),
    globalName,
  );
}
