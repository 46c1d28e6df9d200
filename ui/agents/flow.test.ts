import { describe, expect, it } from "vitest";
import { flowToSpec, specToFlow } from "./flow";
import type { AgentSpec } from "./spec";
import { chain, specOf, step } from "./testSpecs";

const withSources = (): AgentSpec => ({
  ...specOf(
    step("read", "extract_text", {}, { source: "docs" }),
    step("find", "rag.search", { query: "$read.text" }, { collection: "manuales" }),
  ),
  trigger: { type: "source_event", source: "docs" },
  sources: [
    { id: "docs", type: "cloud_folder", config: { path: "Docs" } },
    { id: "rag", type: "rag_collection", config: { collection: "manuales" } },
  ],
});

describe("specToFlow", () => {
  it("places sources in the left column and shifts the steps one column right", () => {
    const { nodes } = specToFlow(withSources(), [], { find: 2 });
    expect(nodes.map((n) => [n.id, n.type, n.position, n.data.subtitle, n.data.issues])).toEqual([
      ["source:docs", "source", { x: 16, y: 16 }, "cloud_folder · dispara", 0],
      ["source:rag", "source", { x: 16, y: 86 }, "rag_collection", 0],
      ["read", "spec", { x: 16 + 224, y: 16 }, "extract_text", 0],
      ["find", "spec", { x: 16 + 448, y: 16 }, "rag.search", 2],
    ]);
  });

  it("gives reference edges and fixed derived edges from the sources", () => {
    const { edges } = specToFlow(withSources(), [], {});
    expect(edges.map((e) => [e.id, e.label ?? null, e.deletable ?? true])).toEqual([
      ["read.text->find.query", "text → query", true],
      ["source:docs->read", null, false],
      ["source:rag->find", null, false],
    ]);
  });
});

describe("flowToSpec", () => {
  it("gives back the same spec when nothing moved", () => {
    const spec = withSources();
    const { nodes, edges } = specToFlow(spec, [], {});
    expect(flowToSpec(spec, nodes, edges)).toEqual(spec);
  });

  it("drops a reference whose edge is gone, keeps literals, adds a new edge's input", () => {
    const spec = chain();
    const flow = specToFlow(spec, [], {});
    const edges = flow.edges
      .filter((e) => e.id !== "b.text->c.text")
      .concat({
        id: "x",
        source: "a",
        target: "c",
        data: { field: "text", input: "title", derived: false },
      });
    const next = flowToSpec(spec, flow.nodes, edges);
    expect(next.graph.map((s) => s.in)).toEqual([
      { task: "$inputs.input_text" },
      { task: "$a.text" },
      { title: "$a.text" },
    ]);
  });

  it("orders sources as their nodes stand and drops those whose node is gone", () => {
    const spec = withSources();
    const { nodes, edges } = specToFlow(spec, [], {});
    const reordered = [nodes[1], ...nodes.slice(2)];
    expect(flowToSpec(spec, reordered, edges).sources?.map((s) => s.id)).toEqual(["rag"]);
  });
});
