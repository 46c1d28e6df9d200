// The "@" of the v3 chat input: files of the user's cloud, searched under its first root. Which
// request a typed mention makes, how a box path reads relative to the root, and what choosing a
// row writes into the input are plain functions here; the hook only times and sends them.

/** A mention at the very end of the input: "@" at the start or after white space, then no space. */
export interface CloudMention {
  /** Index of the "@". */
  start: number;
  /** What follows it. */
  text: string;
}

/**
 * The mention being typed. `kept` is a folder chosen from the list: its path may hold spaces
 * ("Program Files/"), so the mention goes on behind it as long as the input still starts it there.
 */
export function cloudMentionAt(
  input: string,
  kept: CloudMention | null = null,
): CloudMention | null {
  if (kept && input[kept.start] === "@" && input.startsWith(kept.text, kept.start + 1)) {
    const rest = input.slice(kept.start + 1 + kept.text.length);
    if (!/\s/.test(rest)) return { start: kept.start, text: input.slice(kept.start + 1) };
  }
  const match = /(^|\s)@(\S*)$/.exec(input);
  if (!match) return null;
  return { start: input.length - match[2].length - 1, text: match[2] };
}

/** One row of the list: a box entry and its path relative to the root. */
export interface CloudRow {
  name: string;
  /** Relative to the root, with forward slashes and no leading slash. */
  rel: string;
  isDir: boolean;
}

export const MAX_ROWS = 8;

/** The characters a search pattern would read as wildcards. */
const WILDCARDS = /[*?[\]]/g;

const separatorOf = (root: string) => (root.includes("\\") ? "\\" : "/");

/** A folder relative to the root, written back in the root's own notation. */
function underRoot(root: string, folder: string): string {
  const sep = separatorOf(root);
  const tail = folder.split("/").filter(Boolean).join(sep);
  if (!tail) return root;
  return root.endsWith(sep) ? `${root}${tail}` : `${root}${sep}${tail}`;
}

/**
 * The request for a mention's text: the part up to its last "/" is a folder inside the root, the
 * rest is searched for in it (wildcards removed), or the folder is listed when nothing is left.
 * The query is built with URLSearchParams, so "&", "#" or spaces never change it.
 */
export function cloudRequest(root: string, text: string): string {
  const cut = text.lastIndexOf("/");
  const folder = cut >= 0 ? text.slice(0, cut) : "";
  const wanted = (cut >= 0 ? text.slice(cut + 1) : text).replace(WILDCARDS, "");
  const path = underRoot(root, folder);
  if (wanted === "") return `files/browse?${new URLSearchParams({ path })}`;
  const query = new URLSearchParams({
    path,
    pattern: `*${wanted}*`,
    max_results: String(MAX_ROWS),
  });
  return `files/search?${query}`;
}

/** A box path relative to the root; null for a path outside it. */
export function relativeToRoot(root: string, path: string): string | null {
  const norm = (p: string) => p.replace(/\\/g, "/");
  const base = norm(root).replace(/\/+$/, "");
  const full = norm(path);
  const windows = /^[a-z]:/i.test(base);
  const same = (a: string, b: string) => (windows ? a.toLowerCase() === b.toLowerCase() : a === b);
  if (!same(full.slice(0, base.length), base)) return null;
  const rest = full.slice(base.length);
  if (rest !== "" && !rest.startsWith("/")) return null;
  return rest.replace(/^\/+/, "");
}

/** The rows of a search or listing answer; anything that is not a list of entries gives none. */
export function cloudRows(root: string, answer: unknown): CloudRow[] {
  const body = answer && typeof answer === "object" ? (answer as Record<string, unknown>) : {};
  const list = Array.isArray(body.results)
    ? body.results
    : Array.isArray(body.entries)
      ? body.entries
      : [];
  const rows: CloudRow[] = [];
  for (const entry of list) {
    if (!entry || typeof entry !== "object") continue;
    const { name, path, is_dir: isDir } = entry as Record<string, unknown>;
    if (typeof path !== "string") continue;
    const rel = relativeToRoot(root, path);
    if (!rel) continue;
    rows.push({ name: typeof name === "string" ? name : rel, rel, isDir: isDir === true });
    if (rows.length === MAX_ROWS) break;
  }
  return rows;
}

/** The first root of a files/roots answer, or null when there is none. */
export function firstRoot(answer: unknown): string | null {
  const roots =
    answer && typeof answer === "object" ? (answer as Record<string, unknown>).roots : undefined;
  if (!Array.isArray(roots)) return null;
  const root: unknown = roots[0];
  return typeof root === "string" && root !== "" ? root : null;
}

/** The input after choosing a row: a folder stays open for a search inside it, a file is closed. */
export function chooseCloudRow(input: string, mention: CloudMention, row: CloudRow): string {
  return `${input.slice(0, mention.start)}@${row.rel}${row.isDir ? "/" : " "}`;
}

/** The input without the mention being typed (and the space "Traer un archivo" put before it). */
export const withoutMention = (input: string, mention: CloudMention): string =>
  input.slice(0, mention.start).replace(/ $/, "");

/** "Traer un archivo": an "@" after a space (none when the input is empty or ends in one). */
export const withMentionStarted = (input: string): string =>
  input === "" || /\s$/.test(input) ? `${input}@` : `${input} @`;
