// Ordering and counting a folder's listing. Folders always come before files; at the cloud root the
// fixed folders lead in their own order.
import type { FileEntry } from "./entries";
import { fixedOrder } from "./paths";
import { classicSize } from "./sizes";

export type ClassicSortKey = "name" | "modified" | "size";
export type V3SortKey = "name" | "modified" | "size";

const collator = new Intl.Collator("es", { sensitivity: "base" });
const time = (entry: FileEntry) => {
  const at = Date.parse(entry.modified);
  return Number.isNaN(at) ? 0 : at;
};

const compareBy = (key: ClassicSortKey) => (a: FileEntry, b: FileEntry) => {
  if (key === "modified") return time(a) - time(b);
  if (key === "size") return a.size - b.size;
  return collator.compare(a.name, b.name);
};
const byName = compareBy("name");

/**
 * The classic order: folders first, by name ("es", without case or accents), date or size, either
 * way; at the root the fixed folders first in their order whatever the sort.
 */
export function sortClassic(
  entries: readonly FileEntry[],
  key: ClassicSortKey,
  ascending: boolean,
  atRoot: boolean,
): FileEntry[] {
  const compare = compareBy(key);
  return [...entries].sort((a, b) => {
    if (a.is_dir !== b.is_dir) return a.is_dir ? -1 : 1;
    if (atRoot && a.is_dir) {
      const fixed = fixedOrder(a.name) - fixedOrder(b.name);
      if (fixed !== 0) return fixed;
    }
    const order = compare(a, b) || byName(a, b);
    return ascending ? order : -order;
  });
}

/** The v3 order: folders first, by name ("es"), newest first or largest first. */
export function sortV3(entries: readonly FileEntry[], key: V3SortKey): FileEntry[] {
  const compare = compareBy(key);
  return [...entries].sort((a, b) => {
    if (a.is_dir !== b.is_dir) return a.is_dir ? -1 : 1;
    return key === "name" ? compare(a, b) : -compare(a, b) || byName(a, b);
  });
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** The classic counts line of a listing, or of a search's results. */
export function classicCounts(entries: readonly FileEntry[], searching: boolean): string {
  if (searching) return plural(entries.length, "resultado", "resultados");
  const folders = entries.filter((e) => e.is_dir).length;
  const files = entries.filter((e) => !e.is_dir);
  const total = files.reduce((sum, e) => sum + e.size, 0);
  return `${plural(folders, "carpeta", "carpetas")}, ${plural(files.length, "archivo", "archivos")} · ${classicSize(total)}`;
}

/** The v3 filter: a case-insensitive piece of the name. */
export function filterByName(entries: readonly FileEntry[], text: string): FileEntry[] {
  const wanted = text.trim().toLocaleLowerCase("es");
  if (!wanted) return [...entries];
  return entries.filter((e) => e.name.toLocaleLowerCase("es").includes(wanted));
}
