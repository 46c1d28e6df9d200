import { describe, expect, it } from "vitest";
import { parseStepRef, specEdges } from "./refs";
import { specOf, step } from "./testSpecs";

describe("references", () => {
  it.each([
    ["$a.text", { source: "a", field: "text" }],
    ["$inputs.archivo", { source: "inputs", field: "archivo" }],
    ["$item.x", { source: "item", field: "x" }],
    ["$paso_2.Campo_1", { source: "paso_2", field: "Campo_1" }],
    ["$A.text", null],
    ["x$a.text", null],
    ["$a.text ", null],
    ["$a.my-field", null],
    ["$1a.text", null],
    [42, null],
    [["$a.text"], null],
  ])("%j reads as %j", (value, ref) => {
    expect(parseStepRef(value)).toEqual(ref);
  });

  it("draws edges for direct and nested references, none for inputs, item, unknown ids or itself", () => {
    const spec = specOf(
      step("a", "llm.chat", { task: "$inputs.archivo", self: "$a.text" }),
      step("b", "transform", {
        rows: ["$a.text", { deep: "$a.summary" }],
        item: "$item.x",
        ghost: "$nadie.text",
        literal: "$A.text",
      }),
    );
    expect(specEdges(spec)).toEqual([
      { from: "a", to: "b", field: "text", input: "rows" },
      { from: "a", to: "b", field: "summary", input: "rows" },
    ]);
  });

  it("does not walk into a map's sub-graph", () => {
    const spec = specOf(step("a", "llm.chat"), {
      ...step("m", "map", { items: "$a.text" }),
      graph: [{ id: "inner", node: "llm.chat", in: { task: "$a.text" }, config: {} }],
    });
    expect(specEdges(spec).map((e) => e.to)).toEqual(["m"]);
  });
});
