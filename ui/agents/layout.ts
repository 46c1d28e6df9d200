// The graph's drawing: longest-path layers left to right, each layer's column centred.
import { nodeKindOf, type NodeKind, type NodeType } from "./kinds";
import { specEdges, type SpecEdge } from "./refs";
import type { AgentSpec } from "./spec";

export const NODE_W = 168;
export const NODE_H = 52;
export const LAYER_GAP = 56;
export const ROW_GAP = 18;
export const MARGIN = 16;

export interface PositionedStep {
  id: string;
  node: string;
  kind: NodeKind;
  layer: number;
  row: number;
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface PositionedEdge extends SpecEdge {
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

export interface SpecLayout {
  steps: PositionedStep[];
  edges: PositionedEdge[];
  width: number;
  height: number;
}

function layers(ids: string[], edges: SpecEdge[]): Map<string, number> {
  const inDegree = new Map(ids.map((id) => [id, 0]));
  const outgoing = new Map<string, string[]>(ids.map((id) => [id, []]));
  for (const edge of edges) {
    inDegree.set(edge.to, (inDegree.get(edge.to) ?? 0) + 1);
    outgoing.get(edge.from)?.push(edge.to);
  }
  const layer = new Map<string, number>();
  const queue = ids.filter((id) => inDegree.get(id) === 0);
  for (const id of queue) layer.set(id, 0);
  for (let i = 0; i < queue.length; i += 1) {
    const id = queue[i];
    const here = layer.get(id) ?? 0;
    for (const to of outgoing.get(id) ?? []) {
      layer.set(to, Math.max(layer.get(to) ?? 0, here + 1));
      const left = (inDegree.get(to) ?? 0) - 1;
      inDegree.set(to, left);
      if (left === 0) queue.push(to);
    }
  }
  // Steps on a cycle never reach in-degree zero: each takes a layer of its own after the rest.
  const placed = new Set(queue);
  let highest = Math.max(0, ...queue.map((id) => layer.get(id) ?? 0));
  for (const id of ids) {
    if (placed.has(id)) continue;
    highest += 1;
    layer.set(id, highest);
    placed.add(id);
  }
  return layer;
}

export function layoutSpecGraph(spec: AgentSpec, catalogue: readonly NodeType[]): SpecLayout {
  // A repeated id would collide in every map below; the first step of that id is drawn.
  const seen = new Set<string>();
  const graph = spec.graph.filter((step) => !seen.has(step.id) && Boolean(seen.add(step.id)));
  const ids = graph.map((step) => step.id);
  const edges = specEdges({ ...spec, graph });
  const layerOf = layers(ids, edges);
  const rowsPerLayer = new Map<number, number>();
  const rowOf = new Map<string, number>();
  for (const id of ids) {
    const layer = layerOf.get(id) ?? 0;
    const row = rowsPerLayer.get(layer) ?? 0;
    rowOf.set(id, row);
    rowsPerLayer.set(layer, row + 1);
  }
  const mostRows = Math.max(1, ...rowsPerLayer.values());
  const tallest = mostRows * (NODE_H + ROW_GAP) - ROW_GAP;
  const steps = graph.map((step): PositionedStep => {
    const layer = layerOf.get(step.id) ?? 0;
    const row = rowOf.get(step.id) ?? 0;
    const column = (rowsPerLayer.get(layer) ?? 1) * (NODE_H + ROW_GAP) - ROW_GAP;
    return {
      id: step.id,
      node: step.node,
      kind: nodeKindOf(step.node, catalogue),
      layer,
      row,
      x: MARGIN + layer * (NODE_W + LAYER_GAP),
      y: MARGIN + (tallest - column) / 2 + row * (NODE_H + ROW_GAP),
      w: NODE_W,
      h: NODE_H,
    };
  });
  const at = new Map(steps.map((step) => [step.id, step]));
  const positioned = edges.flatMap((edge): PositionedEdge[] => {
    const from = at.get(edge.from);
    const to = at.get(edge.to);
    if (!from || !to) return [];
    return [
      { ...edge, x1: from.x + from.w, y1: from.y + from.h / 2, x2: to.x, y2: to.y + to.h / 2 },
    ];
  });
  // The width counts up to the last layer used, so a graph with layer 0 empty still fits.
  const layerCount = steps.length === 0 ? 0 : Math.max(...steps.map((s) => s.layer)) + 1;
  return {
    steps,
    edges: positioned,
    width: 2 * MARGIN + layerCount * NODE_W + Math.max(0, layerCount - 1) * LAYER_GAP,
    height: 2 * MARGIN + tallest,
  };
}
