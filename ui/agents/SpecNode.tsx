// How a step or a source looks on the canvas.
import { Handle, Position, type NodeProps } from "@xyflow/react";
import { memo } from "react";
import type { SpecFlowNode } from "./flow";
import { KIND_DISPLAY, SOURCE_PALETTE_LABEL, SOURCE_STROKE } from "./kinds";

const ACCENT = "var(--accent, #6366f1)";

// Memoised: while one node is dragged, React Flow hands the others the same props.
export const SpecNode = memo(function SpecNode({ data, selected, type }: NodeProps<SpecFlowNode>) {
  const isSource = type === "source";
  const display = data.kind === "source" ? null : KIND_DISPLAY[data.kind];
  const stroke = display?.stroke ?? SOURCE_STROKE;
  return (
    <div
      data-node-id={data.label}
      style={{
        width: 168,
        minHeight: 52,
        background: `${stroke}22`,
        border: `${selected ? 2.5 : 1.5}px ${data.kind === "llm" ? "dashed" : "solid"} ${selected ? ACCENT : stroke}`,
        borderRadius: 10,
        padding: "6px 10px",
        fontSize: 12,
        position: "relative",
      }}
    >
      {!isSource && <Handle type="target" position={Position.Left} />}
      <div style={{ fontWeight: 700 }}>{data.label}</div>
      <div style={{ fontSize: 10, color: stroke }}>{display?.palette ?? SOURCE_PALETTE_LABEL}</div>
      <div style={{ fontSize: 10, opacity: 0.75 }}>{data.subtitle}</div>
      {data.issues > 0 && (
        <span
          title={`${data.issues} problema(s)`}
          aria-label={`${data.issues} problema(s)`}
          style={{
            position: "absolute",
            right: 6,
            bottom: 6,
            width: 10,
            height: 10,
            borderRadius: 5,
            background: "#ef4444",
          }}
        />
      )}
      <Handle type="source" position={Position.Right} />
    </div>
  );
});

export const NODE_TYPES = { spec: SpecNode, source: SpecNode };
