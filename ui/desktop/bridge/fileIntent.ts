/** A file handed to the program for the page: from the file manager's verbs or a drop. */
export interface FileIntent {
  path: string;
  name: string;
  action: string;
}

/** The name shown for a path: the text after its last separator, or "archivo" when that is empty. */
export function fileNameOf(path: string): string {
  const tail = path.slice(Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/")) + 1);
  return tail || "archivo";
}

/**
 * Reads a file intent out of a host reply or event payload; anything without a non-empty `path` is
 * no intent. A missing name or action takes the defaults the host itself would give.
 */
export function toFileIntent(value: unknown): FileIntent | null {
  if (typeof value !== "object" || value === null) return null;
  const { path, name, action } = value as Record<string, unknown>;
  if (typeof path !== "string" || path === "") return null;
  return {
    path,
    name: typeof name === "string" && name !== "" ? name : fileNameOf(path),
    action: typeof action === "string" && action !== "" ? action : "ask",
  };
}
