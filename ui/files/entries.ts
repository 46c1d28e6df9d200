// The box's file records read from `unknown`: an entry missing a field still renders, with an empty
// name, no size and no date, rather than breaking the listing.
import { extensionOf } from "./paths";

export interface FileEntry {
  name: string;
  path: string;
  is_dir: boolean;
  size: number;
  modified: string;
  extension: string;
  readable: boolean;
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const count = (value: unknown) =>
  typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : 0;

export function readFileEntry(value: unknown): FileEntry | null {
  if (!value || typeof value !== "object") return null;
  const raw = value as Record<string, unknown>;
  const path = text(raw.path);
  const name = text(raw.name) || path.split(/[\\/]/).filter(Boolean).pop() || "";
  if (!path && !name) return null;
  const isDir = raw.is_dir === true;
  return {
    name,
    path,
    is_dir: isDir,
    size: count(raw.size),
    modified: text(raw.modified),
    extension: isDir ? "" : (text(raw.extension) || extensionOf(name)).toLowerCase(),
    readable: raw.readable === true,
  };
}

/** The entries of a list field, skipping what is not an entry at all. */
export function readEntries<T>(value: unknown, read: (item: unknown) => T | null): T[] {
  if (!Array.isArray(value)) return [];
  return value.map(read).filter((item): item is T => item !== null);
}

export const field = (value: unknown, name: string): unknown =>
  value && typeof value === "object" ? (value as Record<string, unknown>)[name] : undefined;
