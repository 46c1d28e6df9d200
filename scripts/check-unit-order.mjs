#!/usr/bin/env node
// The units of ui/ only point down the order that ui-units.mjs writes. A unit that imports one
// above it closes a loop: the two (and all between) can no longer be read, tested or split apart
// one at a time, and a change in either can break the other. Such an import fails the lint, with
// the reason.
//
// Usage: check-unit-order.mjs [ROOT], ROOT being the folder that holds ui/ (the repository's by
// default). Every import counts, types and dynamic imports too: a loop through a type is a loop.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { dirname, join, posix, relative, sep } from "node:path";
import { OPEN_FOLDERS, UNIT_ORDER, unitOfPath, unitsIn } from "./ui-units.mjs";

const root = process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), "..");
const units = unitsIn(root);

// `from "x"` (imports and re-exports), `import "x"` and `import("x")`.
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|^\s*import\s+)["']([^"']+)["']/gm;

function* sources(folder) {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) yield* sources(path);
    else if (/\.tsx?$/.test(entry.name)) yield path;
  }
}

const problems = [];
const unplaced = units.filter((unit) => !UNIT_ORDER.includes(unit));
for (const unit of unplaced) {
  problems.push(
    `ui/${unit} has no place in the order of units: put it in UNIT_ORDER (scripts/ui-units.mjs) ` +
      "just above the last unit it imports.",
  );
}

for (const unit of units.filter((name) => !unplaced.includes(name))) {
  const rank = UNIT_ORDER.indexOf(unit);
  for (const file of sources(join(root, "ui", unit))) {
    const path = relative(root, file).split(sep).join("/");
    const text = readFileSync(file, "utf8");
    for (const match of text.matchAll(SPECIFIER)) {
      const specifier = match[1];
      if (!specifier.startsWith(".")) continue;
      const target = unitOfPath(posix.join(posix.dirname(path), specifier), units);
      if (target === null || target === unit || unplaced.includes(target)) continue;
      if (UNIT_ORDER.indexOf(target) < rank) continue;
      const line = text.slice(0, match.index).split("\n").length;
      problems.push(
        `${path}:${line}: ${unit} imports ${target}, which sits above it in the order of units; ` +
          `move what ${unit} needs down into ${unit} or a unit below it.`,
      );
    }
  }
}

// docs/layout.md writes the order out for readers; a list that drifts from UNIT_ORDER would send
// the next new unit to the wrong place. Only the names the order knows count: the list's asides
// name other things in backticks too.
const layout = join(root, "docs", "layout.md");
if (existsSync(layout)) {
  const lines = readFileSync(layout, "utf8").split("\n");
  const start = lines.findIndex((line) => line.startsWith("The units of `ui/`"));
  const listed = [];
  let inList = false;
  for (const line of start < 0 ? [] : lines.slice(start + 1)) {
    if (/^\d+\. /.test(line) || (inList && /^\s+\S/.test(line))) inList = true;
    else if (inList) break;
    else continue;
    for (const [, name] of line.matchAll(/`([^`]+)`/g))
      if (UNIT_ORDER.includes(name)) listed.push(name);
  }
  if (listed.join(" < ") !== UNIT_ORDER.join(" < ")) {
    problems.push(
      `docs/layout.md lists the units as ${listed.join(" < ") || "nothing"}; write them as ` +
        "UNIT_ORDER has them (scripts/ui-units.mjs).",
    );
  }
}

if (problems.length > 0) {
  console.log(
    "The units of ui/ build only on those below them, lowest first (the open folders " +
      `${[...OPEN_FOLDERS].map((name) => `ui/${name}`).join(", ")} may reach any):`,
  );
  console.log(`  ${UNIT_ORDER.join(" < ")}`);
  for (const problem of problems) console.log(problem);
  process.exit(1);
}
