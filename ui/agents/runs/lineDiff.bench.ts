// The cost of comparing two large versions: two 2,000-line texts with every tenth line changed and
// a block moved, in both forms (the classic one in full, the v3 one folded). Printed by
// `npx vitest bench`.
import { bench, describe } from "vitest";
import { foldedLineDiff, lineDiff } from "./lineDiff";

const LINES = 2000;
const before = Array.from({ length: LINES }, (_, i) => `  - id: paso_${i}\n    node: llm.chat`)
  .join("\n")
  .split("\n")
  .slice(0, LINES)
  .join("\n");
const changed = before.split("\n").map((line, i) => (i % 10 === 0 ? `${line} # cambiado` : line));
const after = [...changed.slice(200, 400), ...changed.slice(0, 200), ...changed.slice(400)].join(
  "\n",
);

describe("lineDiff of two 2,000-line specs", () => {
  bench("classic, every line", () => {
    lineDiff(before, after);
  });
  bench("v3, folded", () => {
    foldedLineDiff(before, after);
  });
});
