// The read-only drawing of a spec's graph, as an SVG of the layout's own size.
import { issueLine, KIND_DISPLAY, type NodeType } from "./kinds";
import { layoutSpecGraph } from "./layout";
import type { AgentSpec, SpecIssue } from "./spec";

export interface SpecGraphPreviewProps {
  spec: AgentSpec;
  nodeTypes: readonly NodeType[];
  issues?: readonly SpecIssue[];
  selected?: string | null;
  onSelect?(id: string): void;
}

export function SpecGraphPreview({
  spec,
  nodeTypes,
  issues = [],
  selected,
  onSelect,
}: SpecGraphPreviewProps) {
  const layout = layoutSpecGraph(spec, nodeTypes);
  return (
    <svg
      role="img"
      aria-label="Grafo del agente"
      width={layout.width}
      height={layout.height}
      viewBox={`0 0 ${layout.width} ${layout.height}`}
    >
      <defs>
        <marker
          id="spec-arrow"
          viewBox="0 0 10 10"
          refX="9"
          refY="5"
          markerWidth="6"
          markerHeight="6"
          orient="auto"
        >
          <path d="M0,0 L10,5 L0,10 z" fill="#9ca3af" />
        </marker>
      </defs>
      {layout.edges.map((edge) => {
        const middle = (edge.x1 + edge.x2) / 2;
        return (
          <g key={`${edge.from}.${edge.field}->${edge.to}.${edge.input}`}>
            <path
              d={`M${edge.x1},${edge.y1} C${middle},${edge.y1} ${middle},${edge.y2} ${edge.x2},${edge.y2}`}
              fill="none"
              stroke="#9ca3af"
              strokeWidth={1.4}
              markerEnd="url(#spec-arrow)"
            />
            <text
              x={middle}
              y={(edge.y1 + edge.y2) / 2 - 4}
              fontSize={10}
              textAnchor="middle"
              fill="#6b7280"
            >
              {edge.field}
            </text>
          </g>
        );
      })}
      {layout.steps.map((step) => {
        const display = KIND_DISPLAY[step.kind];
        const own = issues.filter((issue) => issue.node === step.id);
        const isSelected = selected === step.id;
        return (
          <g
            key={step.id}
            data-step={step.id}
            onClick={() => onSelect?.(step.id)}
            style={{ cursor: onSelect ? "pointer" : undefined }}
          >
            <title>
              {own.length > 0
                ? own.map((issue) => issueLine(issue)).join("\n")
                : `${step.node} · ${display.palette}`}
            </title>
            <rect
              x={step.x}
              y={step.y}
              width={step.w}
              height={step.h}
              rx={10}
              fill={display.fill}
              stroke={isSelected ? "var(--accent, #6366f1)" : display.stroke}
              strokeWidth={isSelected ? 2.5 : 1.2}
              strokeDasharray={step.kind === "llm" ? "5 3" : undefined}
            />
            <text
              x={step.x + 10}
              y={step.y + 21}
              fontSize={12}
              fontWeight="bold"
              fill="currentColor"
            >
              {step.id}
            </text>
            <text x={step.x + 10} y={step.y + 38} fontSize={10} fill="currentColor" opacity={0.75}>
              {step.node}
            </text>
            <text
              x={step.x + step.w - 8}
              y={step.y + 14}
              fontSize={9}
              textAnchor="end"
              fill={display.stroke}
            >
              {display.short}
            </text>
            {own.length > 0 && (
              <circle cx={step.x + step.w - 10} cy={step.y + step.h - 10} r={5} fill="#ef4444" />
            )}
          </g>
        );
      })}
    </svg>
  );
}
