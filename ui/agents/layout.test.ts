import { describe, expect, it } from "vitest";
import { layoutSpecGraph } from "./layout";
import { chain, specOf, step } from "./testSpecs";

const diamond = specOf(
  step("a", "llm.chat"),
  step("b", "llm.chat", { task: "$a.text" }),
  step("c", "llm.chat", { task: "$a.text" }),
  step("d", "notify.telegram", { text: "$b.text", title: "$c.text" }),
);
const cycleBesideFree = specOf(
  step("free", "llm.chat"),
  step("x", "llm.chat", { task: "$y.text" }),
  step("y", "llm.chat", { task: "$x.text" }),
);
const pairCycle = specOf(
  step("a", "llm.chat", { task: "$b.text" }),
  step("b", "llm.chat", { task: "$a.text" }),
);

describe("layoutSpecGraph", () => {
  it.each([
    ["a chain of three", chain(), { a: [0, 0], b: [1, 0], c: [2, 0] }, 32 + 3 * 168 + 2 * 56, 84],
    [
      "a diamond",
      diamond,
      { a: [0, 0], b: [1, 0], c: [1, 1], d: [2, 0] },
      32 + 3 * 168 + 2 * 56,
      32 + 122,
    ],
    [
      "a cycle beside a free step",
      cycleBesideFree,
      { free: [0, 0], x: [1, 0], y: [2, 0] },
      32 + 3 * 168 + 2 * 56,
      84,
    ],
    ["a↔b alone", pairCycle, { a: [1, 0], b: [2, 0] }, 32 + 3 * 168 + 2 * 56, 84],
    ["the empty graph", specOf(), {}, 32, 84],
  ])("%s: layers and rows, and every node inside the drawing", (_, spec, places, width, height) => {
    const layout = layoutSpecGraph(spec, []);
    expect(Object.fromEntries(layout.steps.map((s) => [s.id, [s.layer, s.row]]))).toEqual(places);
    expect([layout.width, layout.height]).toEqual([width, height]);
    for (const s of layout.steps) {
      expect(s.x).toBeGreaterThanOrEqual(16);
      expect(s.y).toBeGreaterThanOrEqual(16);
      expect(s.x + s.w).toBeLessThanOrEqual(layout.width - 16);
      expect(s.y + s.h).toBeLessThanOrEqual(layout.height - 16);
    }
  });

  it("centres a short column and runs edges from right middle to left middle", () => {
    const layout = layoutSpecGraph(diamond, []);
    const at = Object.fromEntries(layout.steps.map((s) => [s.id, s]));
    expect([at.a.y, at.b.y, at.c.y, at.d.y]).toEqual([16 + 35, 16, 16 + 70, 16 + 35]);
    expect(layout.edges.find((e) => e.from === "a" && e.to === "c")).toMatchObject({
      x1: 16 + 168,
      y1: 51 + 26,
      x2: 16 + 224,
      y2: 86 + 26,
    });
  });
});
