// Step kinds and issue texts: how a step type is classed and drawn, and how a box issue reads.
import type { SpecIssue } from "./spec";

export type NodeKind = "llm" | "deterministic" | "control" | "output" | "tool" | "unknown";

export interface NodeType {
  name: string;
  kind: NodeKind | string;
  description: string;
  required_inputs: string[];
  allowed_inputs: string[] | null;
  required_config: string[];
  outputs: string[];
  open_outputs: boolean;
  public: boolean;
  effect: boolean;
  writes: boolean;
}

export interface SourceType {
  name: string;
  description: string;
  required_config: string[];
}

export interface ToolInfo {
  label: string;
  description: string;
  icon: string;
}

export interface KindDisplay {
  fill: string;
  stroke: string;
  short: string;
  palette: string;
}

export const KIND_DISPLAY: Record<NodeKind, KindDisplay> = {
  llm: { fill: "rgba(168, 85, 247, 0.14)", stroke: "#a855f7", short: "juicio", palette: "Juicio" },
  deterministic: {
    fill: "rgba(14, 165, 233, 0.12)",
    stroke: "#0ea5e9",
    short: "plomería",
    palette: "Plomería",
  },
  control: {
    fill: "rgba(245, 158, 11, 0.14)",
    stroke: "#f59e0b",
    short: "control",
    palette: "Control",
  },
  output: {
    fill: "rgba(16, 185, 129, 0.12)",
    stroke: "#10b981",
    short: "salida",
    palette: "Salidas",
  },
  tool: { fill: "rgba(100, 116, 139, 0.14)", stroke: "#64748b", short: "tool", palette: "Tools" },
  unknown: { fill: "rgba(239, 68, 68, 0.12)", stroke: "#ef4444", short: "?", palette: "Otros" },
};

export const SOURCE_STROKE = "#ec4899";
export const SOURCE_PALETTE_LABEL = "Fuentes";

const KNOWN_KINDS = new Set<string>(Object.keys(KIND_DISPLAY));
const OUTPUT_NAMES = new Set(["document.write", "hilo.post", "rag.ingest"]);
const CONTROL_NAMES = new Set(["approval", "map", "condition"]);

/** The kind of a step type: the catalogue's when listed, else read from the name. */
export function nodeKindOf(name: string, catalogue: readonly NodeType[]): NodeKind {
  const listed = catalogue.find((type) => type.name === name);
  if (listed) return KNOWN_KINDS.has(listed.kind) ? (listed.kind as NodeKind) : "unknown";
  if (name.startsWith("llm.")) return "llm";
  if (name.startsWith("notify.") || name.startsWith("table.") || OUTPUT_NAMES.has(name))
    return "output";
  if (name.startsWith("tool.")) return "tool";
  if (CONTROL_NAMES.has(name)) return "control";
  return "unknown";
}

export const ISSUE_CODE_TEXTS: Record<string, string> = {
  unknown_node_type: "Tipo de paso desconocido.",
  missing_config: "Falta un dato obligatorio en la configuración.",
  missing_input: "Falta una entrada obligatoria.",
  unknown_input: "Entrada que este tipo de paso no acepta.",
  unknown_ref_source: "Referencia a un paso que no existe.",
  unknown_ref_field: "El paso referenciado no produce ese campo.",
  undeclared_input: "Usa una entrada del disparo que no está declarada.",
  item_outside_map: "$item solo vale dentro de un map.",
  self_reference: "Un paso no puede leerse a sí mismo.",
  cycle: "Hay un ciclo entre pasos.",
  taint_to_effect: "Contenido de terceros llegaría a una acción externa sin aprobación.",
  map_without_graph: "El map no tiene sub-grafo.",
  graph_outside_map: "Solo map lleva sub-grafo.",
  trigger_chat_input: "Un disparo por chat exige la entrada message.",
  unknown_tool: "Tool no registrada (aviso).",
  unknown_source_type: "Tipo de fuente desconocido.",
  missing_source_config: "Falta un dato obligatorio en la fuente.",
  trigger_source_input: "Un disparo por archivo exige la entrada archivo.",
  schema: "Forma inválida.",
};

/** An unlisted code is shown as it comes. */
export const issueCodeText = (code: string): string =>
  Object.hasOwn(ISSUE_CODE_TEXTS, code) ? ISSUE_CODE_TEXTS[code] : code;

/** One issue as a line: node + ": " + the code's text + message. */
export function issueLine(issue: Pick<SpecIssue, "node" | "code" | "message">): string {
  const said = `${issueCodeText(issue.code)} ${issue.message}`.trim();
  // An issue of the whole spec has no step to name.
  return issue.node ? `${issue.node}: ${said}` : said;
}
