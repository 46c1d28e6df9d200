// The palette of step and source types, grouped by kind.
import {
  KIND_DISPLAY,
  nodeKindOf,
  SOURCE_PALETTE_LABEL,
  type NodeKind,
  type NodeType,
  type SourceType,
} from "./kinds";

export interface NodePaletteProps {
  nodeTypes: readonly NodeType[];
  sourceTypes: readonly SourceType[];
  onAddStep(name: string): void;
  onAddSource(name: string): void;
}

type Group = NodeKind | "source";
const ORDER: Group[] = ["llm", "deterministic", "source", "output", "control", "tool"];
const OPEN: ReadonlySet<Group> = new Set<Group>(["llm", "deterministic", "output"]);
// Files are written by the box's own output steps; this one is not for hand-built agents.
const NEVER_OFFERED = new Set(["notify.file"]);

interface Entry {
  name: string;
  description: string;
}

export function NodePalette({ nodeTypes, sourceTypes, onAddStep, onAddSource }: NodePaletteProps) {
  const entries = (group: Group): Entry[] =>
    group === "source"
      ? sourceTypes.map((t) => ({ name: t.name, description: t.description }))
      : nodeTypes
          .filter((t) => !NEVER_OFFERED.has(t.name) && nodeKindOf(t.name, nodeTypes) === group)
          .map((t) => ({ name: t.name, description: t.description }));
  return (
    <nav aria-label="Paleta de pasos" className="space-y-2 text-sm">
      {ORDER.map((group) => {
        const list = entries(group);
        if (list.length === 0) return null;
        const label = group === "source" ? SOURCE_PALETTE_LABEL : KIND_DISPLAY[group].palette;
        return (
          <details key={group} open={OPEN.has(group)}>
            <summary className="cursor-pointer font-medium">{`${label} (${list.length})`}</summary>
            <ul className="ml-2">
              {list.map((entry) => (
                <li key={entry.name}>
                  <button
                    type="button"
                    title={entry.description}
                    onClick={() =>
                      group === "source" ? onAddSource(entry.name) : onAddStep(entry.name)
                    }
                    className="text-left hover:underline"
                  >
                    {`+ ${entry.name}`}
                  </button>
                </li>
              ))}
            </ul>
          </details>
        );
      })}
    </nav>
  );
}
