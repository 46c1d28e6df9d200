// The spec as React Flow nodes and edges, and back on saving. Only types come from React Flow,
// so this stays a plain module that tests call without rendering.
import type { Edge, Node, NodeHandle, Position } from "@xyflow/react";
import type { NodeKind, NodeType } from "./kinds";
import { LAYER_GAP, layoutSpecGraph, MARGIN, NODE_H, NODE_W } from "./layout";
import { parseStepRef, refText, specEdges } from "./refs";
import { sourcesOf, triggerType, type AgentSpec, type JsonObject } from "./spec";

export interface StepNodeData extends Record<string, unknown> {
  label: string;
  subtitle: string;
  kind: NodeKind | "source";
  issues: number;
}

export type SpecFlowNode = Node<StepNodeData, "spec" | "source">;

export interface SpecEdgeData extends Record<string, unknown> {
  field: string;
  input: string;
  derived: boolean;
}

export type SpecFlowEdge = Edge<SpecEdgeData>;

/** How tall a step stands as drawn: its three lines in the node's box. */
export const DRAWN_H = 65;
const HANDLE = 6;

// A step's size and handles as it is drawn, so React Flow can place a step and its edges, and fit
// the view, before it has drawn it: a canvas of hundreds of steps then draws only those in view
// from the first frame, instead of every step once to measure it.
const DRAWN = { width: NODE_W, height: DRAWN_H };
const MIDDLE = DRAWN_H / 2 - HANDLE / 2;
const STEP_HANDLES: NodeHandle[] = [
  { type: "target", position: "left" as Position, x: -2, y: MIDDLE, width: HANDLE, height: HANDLE },
  {
    type: "source",
    position: "right" as Position,
    x: NODE_W - 4,
    y: MIDDLE,
    width: HANDLE,
    height: HANDLE,
  },
];

/**
 * A node React Flow has drawn keeps the handles it found on the page, not the ones declared for
 * before it was drawn (a long subtitle makes a step taller).
 */
export function withDrawnHandles<N extends SpecFlowNode>(node: N, drawn: ReadonlySet<string>): N {
  if (!node.handles || !drawn.has(node.id)) return node;
  const kept = { ...node };
  delete kept.handles;
  return kept;
}

export const SOURCE_PREFIX = "source:";
export const sourceNodeId = (id: string) => `${SOURCE_PREFIX}${id}`;
export const isSourceNodeId = (id: string) => id.startsWith(SOURCE_PREFIX);

export function specToFlow(
  spec: AgentSpec,
  catalogue: readonly NodeType[],
  issuesByStep: Readonly<Record<string, number>>,
): { nodes: SpecFlowNode[]; edges: SpecFlowEdge[] } {
  const layout = layoutSpecGraph(spec, catalogue);
  const sources = sourcesOf(spec);
  const shift = sources.length > 0 ? NODE_W + LAYER_GAP : 0;
  const sourceNodes = sources.map((source, index): SpecFlowNode => ({
    id: sourceNodeId(source.id),
    type: "source",
    position: { x: MARGIN, y: MARGIN + index * 70 },
    width: NODE_W,
    height: NODE_H,
    data: {
      label: source.id,
      subtitle:
        triggerType(spec) === "source_event" && spec.trigger?.source === source.id
          ? `${source.type} · dispara`
          : source.type,
      kind: "source",
      issues: 0,
    },
  }));
  const stepNodes = layout.steps.map((step): SpecFlowNode => ({
    id: step.id,
    type: "spec",
    position: { x: step.x + shift, y: step.y },
    measured: DRAWN,
    handles: STEP_HANDLES,
    data: {
      label: step.id,
      subtitle: step.node,
      kind: step.kind,
      issues: issuesByStep[step.id] ?? 0,
    },
  }));
  const edges: SpecFlowEdge[] = specEdges(spec).map((edge) => ({
    id: `${edge.from}.${edge.field}->${edge.to}.${edge.input}`,
    source: edge.from,
    target: edge.to,
    label: `${edge.field} → ${edge.input}`,
    data: { field: edge.field, input: edge.input, derived: false },
  }));
  for (const source of sources) {
    const collection = source.config.collection;
    for (const step of spec.graph) {
      const reads =
        step.config.source === source.id ||
        (typeof collection === "string" && step.config.collection === collection);
      if (!reads) continue;
      edges.push({
        id: `${sourceNodeId(source.id)}->${step.id}`,
        source: sourceNodeId(source.id),
        target: step.id,
        selectable: false,
        deletable: false,
        style: { strokeDasharray: "4 3" },
        data: { field: "", input: "", derived: true },
      });
    }
  }
  return { nodes: [...sourceNodes, ...stepNodes], edges };
}

/** Rebuilds each step's reference inputs from the edges that reach it. */
export function flowToSpec(
  spec: AgentSpec,
  nodes: readonly SpecFlowNode[],
  edges: readonly SpecFlowEdge[],
): AgentSpec {
  const ids = new Set(spec.graph.map((step) => step.id));
  const stepNodes = new Set(nodes.filter((n) => n.type === "spec").map((n) => n.id));
  const wires = edges.filter((edge) => edge.data && !edge.data.derived);
  const graph = spec.graph.map((step) => {
    if (!stepNodes.has(step.id)) return step;
    const incoming = wires.filter((edge) => edge.target === step.id);
    const rebuilt: JsonObject = {};
    for (const [input, value] of Object.entries(step.in)) {
      const ref = parseStepRef(value);
      if (!ref || !ids.has(ref.source)) {
        rebuilt[input] = value;
        continue;
      }
      const edge = incoming.find((e) => e.data?.input === input);
      if (edge?.data) rebuilt[input] = refText(edge.source, edge.data.field);
    }
    for (const edge of incoming) {
      if (edge.data && !(edge.data.input in rebuilt))
        rebuilt[edge.data.input] = refText(edge.source, edge.data.field);
    }
    return { ...step, in: rebuilt };
  });
  const order = nodes.filter((n) => n.type === "source").map((n) => n.id);
  const next: AgentSpec = { ...spec, graph };
  if (spec.sources) {
    next.sources = order.flatMap((nodeId) => {
      const source = spec.sources?.find((s) => sourceNodeId(s.id) === nodeId);
      return source ? [source] : [];
    });
  }
  return next;
}
