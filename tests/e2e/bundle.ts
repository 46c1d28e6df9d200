import type { Page } from "@playwright/test";
import { build, type Plugin } from "esbuild";
import { readFile } from "node:fs/promises";
import { fileURLToPath } from "node:url";

// Vite builds a `?worker&url` import (the voice engine's audio worklet) as a file of its own; a
// harness bundle gets a URL that loads nothing, since no harness page opens the engine's microphone.
const workerUrls: Plugin = {
  name: "worker-urls",
  setup(build) {
    build.onResolve({ filter: /\?worker&url$/ }, (args) => ({
      path: args.path,
      namespace: "worker-url",
    }));
    build.onLoad({ filter: /.*/, namespace: "worker-url" }, () => ({
      contents: 'export default "about:blank";',
      loader: "js",
    }));
  },
};

// A stylesheet a module imports (React Flow's) goes into the page as a style element, as Vite's
// build would put it in a file of its own.
const inlineCss: Plugin = {
  name: "inline-css",
  setup(build) {
    build.onLoad({ filter: /\.css$/ }, async (args) => {
      const css = await readFile(args.path, "utf8");
      return {
        contents: `const style = document.createElement("style");
style.textContent = ${JSON.stringify(css)};
document.head.append(style);`,
        loader: "js",
      };
    });
  },
};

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
    plugins: [workerUrls, inlineCss],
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
