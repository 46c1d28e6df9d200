// @vitest-environment node
// The area's entry must not pull React Flow or js-yaml in with it: a screen that only lists agents
// or draws a preview would otherwise load the whole editor.
import { build } from "esbuild";
import { fileURLToPath } from "node:url";
import { expect, it } from "vitest";

it("keeps React Flow and js-yaml in the chunks loaded on demand", async () => {
  const result = await build({
    entryPoints: [fileURLToPath(new URL("./index.ts", import.meta.url))],
    bundle: true,
    splitting: true,
    format: "esm",
    outdir: "/nonexistent",
    write: false,
    metafile: true,
    loader: { ".css": "empty" },
    // Vite's worker imports (of areas loaded on demand from here) are Vite's, not esbuild's.
    external: ["react", "react-dom", "react/jsx-runtime", "@tanstack/react-query", "*?worker&url"],
    logLevel: "silent",
  });
  const outputs = Object.entries(result.metafile.outputs);
  const entry = outputs.find(([, out]) => out.entryPoint === "ui/agents/index.ts");
  const inputsOf = (name: string) => Object.keys(result.metafile.outputs[name].inputs);
  // What the entry needs right away: itself and the chunks it imports statically.
  const eager = new Set<string>();
  const visit = (name: string) => {
    if (eager.has(name)) return;
    eager.add(name);
    for (const imported of result.metafile.outputs[name].imports)
      if (imported.kind === "import-statement" && !imported.external) visit(imported.path);
  };
  if (!entry) throw new Error("the entry did not build");
  visit(entry[0]);
  const loadedEagerly = [...eager].flatMap(inputsOf);
  expect(loadedEagerly.filter((input) => /@xyflow|js-yaml/.test(input))).toEqual([]);
  const everything = outputs.flatMap(([name]) => inputsOf(name));
  expect(everything.some((input) => input.includes("@xyflow"))).toBe(true);
  expect(everything.some((input) => input.includes("js-yaml"))).toBe(true);
});
