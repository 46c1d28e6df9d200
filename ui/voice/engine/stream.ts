// The lines of a spoken turn's answer stream that the engine acts on, read from one JSON line each.
// A line that does not parse, lacks its fields or is of another kind comes out as null and is skipped.

export type StageFile = Record<string, unknown>;

export type VoiceLine =
  | { type: "text"; content: string }
  | { type: "audio"; content: string }
  | { type: "tool_call"; tool: string; args: Record<string, unknown> | null }
  | { type: "file_attached"; file: StageFile }
  | {
      type: "file_candidates" | "file_series";
      items: StageFile[];
      content: Record<string, unknown>;
    }
  | { type: "sources"; sources: { url: unknown; title: unknown; snippet: unknown }[] }
  | { type: "status"; content: string }
  | { type: "console"; kind: "timing" | "usage" | "error"; line: Record<string, unknown> };

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export function parseVoiceLine(text: string): VoiceLine | null {
  let line: unknown;
  try {
    line = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(line)) return null;
  const { type, content } = line;
  switch (type) {
    case "text":
    case "audio":
    case "status":
      return typeof content === "string" ? { type, content } : null;
    case "tool_call":
      return typeof line.tool === "string"
        ? { type, tool: line.tool, args: isRecord(line.args) ? line.args : null }
        : null;
    case "file_attached":
      return isRecord(content) && typeof content.rel_path === "string"
        ? { type, file: content }
        : null;
    case "file_candidates":
    case "file_series":
      return isRecord(content) && Array.isArray(content.items)
        ? { type, items: content.items.filter(isRecord), content }
        : null;
    case "sources":
      return Array.isArray(content)
        ? {
            type,
            sources: content
              .filter(isRecord)
              .map(({ url, title, snippet }) => ({ url, title, snippet })),
          }
        : null;
    case "timing":
    case "usage":
    case "error":
      return { type: "console", kind: type, line };
    default:
      return null;
  }
}
