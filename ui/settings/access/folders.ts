// The business folders an administrator types for a role's file access, and whether a role's choice
// changed. A typed folder is a path inside the business's files: anything that climbs out of them
// or names a drive or the root is refused here as well as by the box.

export type FolderResult =
  { type: "folder"; folder: string } | { type: "empty" } | { type: "refused" };

/** Backslashes become slashes, the text is trimmed and its outer slashes removed. */
export function typedFolder(typed: string): FolderResult {
  const raw = typed.replace(/\\/g, "/").trim();
  if (/^[A-Za-z]:/.test(raw) || raw.startsWith("~")) return { type: "refused" };
  const folder = raw.replace(/^\/+|\/+$/g, "");
  if (folder === "") return { type: "empty" };
  const parts = folder.split("/");
  if (parts.some((part) => part.trim() === "" || part === "." || part === "..")) {
    return { type: "refused" };
  }
  return { type: "folder", folder };
}

export type FileMode = "none" | "own_only" | "allowlist";

export interface FileScope {
  mode: FileMode;
  include_own: boolean;
  folders: string[];
  types: string[];
}

const sameSet = (a: readonly string[], b: readonly string[]) =>
  new Set(a).size === new Set(b).size && a.every((x) => b.includes(x));

/** Whether two choices differ, folders and types compared as sets. */
export function scopeChanged(a: FileScope, b: FileScope): boolean {
  return (
    a.mode !== b.mode ||
    a.include_own !== b.include_own ||
    !sameSet(a.folders, b.folders) ||
    !sameSet(a.types, b.types)
  );
}

/** The list with the folder in it once, sorted. */
export const withFolder = (list: readonly string[], folder: string) =>
  [...new Set([...list, folder])].sort((x, y) => x.localeCompare(y, "es"));
