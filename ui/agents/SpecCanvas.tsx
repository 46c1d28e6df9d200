// The canvas of the graph editor. It keeps the nodes and edges React Flow works on, so a drag
// redraws only the canvas (and of it only the moving node and its edges), never the panels beside.
import {
  applyEdgeChanges,
  applyNodeChanges,
  Background,
  Controls,
  ReactFlow,
  type Connection,
  type EdgeChange,
  type NodeChange,
  type ReactFlowInstance,
} from "@xyflow/react";
import {
  memo,
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type MutableRefObject,
} from "react";
import { withDrawnHandles, type SpecFlowEdge, type SpecFlowNode } from "./flow";
import { NODE_TYPES } from "./SpecNode";

// A lone step is not blown up to twice its size.
const FIT = { maxZoom: 1, padding: 0.2 } as const;
const DELETE_KEYS = ["Backspace", "Delete"];
const PRO_OPTIONS = { hideAttribution: true };

/** What the canvas shows now, read when the spec is saved. */
export interface CanvasGraph {
  nodes: readonly SpecFlowNode[];
  edges: readonly SpecFlowEdge[];
}

export interface SpecCanvasProps {
  /** The nodes and edges of the spec as laid out, before the user's drags. */
  flow: { nodes: SpecFlowNode[]; edges: SpecFlowEdge[] };
  selected: string | null;
  dark: boolean;
  graph: MutableRefObject<CanvasGraph>;
  onSelect(id: string | null): void;
  onDelete(removed: { nodes: SpecFlowNode[]; edges: SpecFlowEdge[] }): void;
  onConnect(connection: Connection): void;
  canConnect(connection: Connection | SpecFlowEdge): boolean;
}

export const SpecCanvas = memo(function SpecCanvas({
  flow,
  selected,
  dark,
  graph,
  onSelect,
  onDelete,
  onConnect,
  canConnect,
}: SpecCanvasProps) {
  // Where the user dragged each node: kept across edits, and not state, since a drag frame must
  // not build the whole graph again.
  const moved = useRef(new Map<string, { x: number; y: number }>());
  // The nodes React Flow has drawn and measured.
  const drawn = useRef(new Set<string>());
  const [nodes, setNodes] = useState<SpecFlowNode[]>([]);
  const [edges, setEdges] = useState<SpecFlowEdge[]>([]);
  graph.current = { nodes, edges };

  const chosen = useRef(selected);
  chosen.current = selected;
  useEffect(() => {
    // Keep what React Flow measured and where the user dragged each node.
    setNodes((previous) => {
      const before = new Map(previous.map((node) => [node.id, node]));
      return flow.nodes.map((node) =>
        withDrawnHandles(
          {
            ...node,
            measured: before.get(node.id)?.measured ?? node.measured,
            position: moved.current.get(node.id) ?? node.position,
            selected: node.id === chosen.current,
          },
          drawn.current,
        ),
      );
    });
    setEdges((previous) => {
      const kept = new Set(previous.filter((edge) => edge.selected).map((edge) => edge.id));
      return flow.edges.map((edge) => ({ ...edge, selected: kept.has(edge.id) }));
    });
  }, [flow]);

  useEffect(() => {
    // Only the nodes whose mark changes get new objects, so the others are not drawn again.
    setNodes((all) =>
      all.some((node) => Boolean(node.selected) !== (node.id === selected))
        ? all.map((node) =>
            Boolean(node.selected) === (node.id === selected)
              ? node
              : { ...node, selected: node.id === selected },
          )
        : all,
    );
  }, [selected]);

  // When the layout changes (a step added, removed or wired), the whole graph comes into view;
  // a node the user dragged does not move the view.
  const canvas = useRef<ReactFlowInstance<SpecFlowNode, SpecFlowEdge> | null>(null);
  const layoutKey = useMemo(
    () => flow.nodes.map((n) => `${n.id}@${n.position.x},${n.position.y}`).join(" "),
    [flow],
  );
  useEffect(() => {
    const frame = requestAnimationFrame(() => void canvas.current?.fitView(FIT));
    return () => cancelAnimationFrame(frame);
  }, [layoutKey]);

  const onNodesChange = useCallback(
    (changes: NodeChange<SpecFlowNode>[]) => {
      // Removals arrive through onDelete, as one operation with their edges.
      const kept = changes.filter((change) => change.type !== "remove");
      for (const change of kept) {
        if (change.type === "position" && change.position)
          moved.current.set(change.id, change.position);
        if (change.type === "select" && change.selected) onSelect(change.id);
        if (change.type === "dimensions") drawn.current.add(change.id);
      }
      setNodes((all) =>
        applyNodeChanges(kept, all).map((node) => withDrawnHandles(node, drawn.current)),
      );
    },
    [onSelect],
  );

  const onEdgesChange = useCallback((changes: EdgeChange<SpecFlowEdge>[]) => {
    const kept = changes.filter((change) => change.type !== "remove");
    setEdges((all) => applyEdgeChanges(kept, all));
  }, []);

  const onPaneClick = useCallback(() => onSelect(null), [onSelect]);
  const onInit = useCallback((instance: ReactFlowInstance<SpecFlowNode, SpecFlowEdge>) => {
    canvas.current = instance;
  }, []);

  return (
    <ReactFlow<SpecFlowNode, SpecFlowEdge>
      nodes={nodes}
      edges={edges}
      nodeTypes={NODE_TYPES}
      onNodesChange={onNodesChange}
      onEdgesChange={onEdgesChange}
      onDelete={onDelete}
      onConnect={onConnect}
      isValidConnection={canConnect}
      onPaneClick={onPaneClick}
      deleteKeyCode={DELETE_KEYS}
      colorMode={dark ? "dark" : "light"}
      proOptions={PRO_OPTIONS}
      onInit={onInit}
      onlyRenderVisibleElements
      fitView
      fitViewOptions={FIT}
    >
      <Background gap={16} />
      <Controls showInteractive={false} />
    </ReactFlow>
  );
});
