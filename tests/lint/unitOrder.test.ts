// @vitest-environment node
// The order check reads import texts with a pattern and resolves them by hand, so a slip would let
// an upward import through in silence; each case builds a small ui/ tree and runs the check on it.
import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";

const check = fileURLToPath(new URL("../../scripts/check-unit-order.mjs", import.meta.url));
const trees: string[] = [];

afterEach(() => {
  for (const tree of trees.splice(0)) rmSync(tree, { recursive: true, force: true });
});

/** Runs the check over a tree of the given files (path under the tree: text). */
function runOn(files: Record<string, string>) {
  const tree = mkdtempSync(join(tmpdir(), "velmora-unit-order-"));
  trees.push(tree);
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(tree, path)), { recursive: true });
    writeFileSync(join(tree, path), text);
  }
  const run = spawnSync(process.execPath, [check, tree], { encoding: "utf8" });
  return { status: run.status, output: run.stdout + run.stderr };
}

// Every case's tree has these units, so a case adds only the file it is about.
const BASE = {
  "ui/desktop/index.ts": "export const desktop = 1;\n",
  "ui/voice/index.ts": "export const voice = 1;\n",
  "ui/shell/client/index.ts": "export const client = 1;\n",
  "ui/shell/frame/index.ts": "export const frame = 1;\n",
};

describe("the order of the units of ui/", () => {
  it.each([
    ["a type from above", "ui/desktop/files/read.ts", 'import type { V } from "../../voice";\n'],
    ["a re-export from above", "ui/desktop/x.ts", 'export * from "../voice";\n'],
    ["a dynamic import from above", "ui/desktop/x.ts", 'const v = () => import("../voice");\n'],
    ["a shell area above another", "ui/shell/client/x.ts", 'export * from "../frame";\n'],
    ["a deep path above", "ui/shell/client/a/x.ts", 'import { f } from "../../frame/inner";\n'],
  ])("refuses %s, naming the file, its line and the two units", (_, file, text) => {
    const { status, output } = runOn({ ...BASE, [file]: `// first\n${text}` });
    expect(status).toBe(1);
    expect(output).toMatch(new RegExp(`${file}:2: \\S+ imports \\S+, which sits above it`));
  });

  it.each([
    ["a unit below", "ui/voice/x.ts", 'import { desktop } from "../desktop";\n'],
    ["a shell area below", "ui/shell/frame/x.ts", 'export * from "../client";\n'],
    ["its own files", "ui/desktop/files/x.ts", 'import { desktop } from "../index";\n'],
    ["a package", "ui/desktop/x.ts", 'import { useState } from "react";\n'],
    ["what lies outside ui/", "ui/desktop/x.test.ts", 'import "../../tests/fakebox";\n'],
    ["the test helpers, from a test", "ui/desktop/x.test.ts", 'import "../testing/fake";\n'],
    ["any unit, from the composition root", "ui/app/x.ts", 'import { voice } from "../voice";\n'],
  ])("lets through %s", (_, file, text) => {
    const { status, output } = runOn({ ...BASE, [file]: text });
    expect(output).toBe("");
    expect(status).toBe(0);
  });

  it("refuses a unit that has no place in the order, whatever it imports", () => {
    const { status, output } = runOn({ ...BASE, "ui/newarea/index.ts": "export {};\n" });
    expect(status).toBe(1);
    expect(output).toContain("ui/newarea has no place in the order of units");
  });

  describe("the order as docs/layout.md writes it", () => {
    const layout = readFileSync(new URL("../../docs/layout.md", import.meta.url), "utf8");

    it.each([
      ["the repository's own", layout, 0],
      [
        "two units swapped",
        layout.replace("5. `voice`", "5. `chat`").replace("6. `chat`", "6. `voice`"),
        1,
      ],
      ["a unit left out", layout.replace("`shell/login`", "the login"), 1],
    ])("checks %s", (_, text, status) => {
      const run = runOn({ ...BASE, "docs/layout.md": text });
      expect(run.status).toBe(status);
      if (status === 1) expect(run.output).toContain("docs/layout.md lists the units as");
    });
  });
});
