// What the file-mention picker lists for a query typed after "@": the box's roots, or the entries
// of the folder the query names, kept by the start of their names.

/** At most this many rows, so the picker never outgrows the chat input's space. */
export const MENTION_LIMIT = 18;

export interface MentionRow {
  /** What the row shows: an entry's name, a root's own path. */
  label: string;
  path: string;
  isDirectory: boolean;
}

export type MentionPlan =
  { kind: "roots"; prefix: string } | { kind: "browse"; folder: string; prefix: string };

/** Without a separator the query names a root; else the part up to the last one is the folder. */
export function planMention(query: string): MentionPlan {
  const cut = Math.max(query.lastIndexOf("/"), query.lastIndexOf("\\"));
  if (cut < 0) return { kind: "roots", prefix: query };
  return { kind: "browse", folder: query.slice(0, cut + 1), prefix: query.slice(cut + 1) };
}

const startsWithFolded = (text: string, prefix: string) =>
  text.toLowerCase().startsWith(prefix.toLowerCase());

/** The roots of a files/roots answer that start with the prefix; anything but texts is left out. */
export function rootRows(answer: unknown, prefix: string): MentionRow[] {
  const roots = answer && typeof answer === "object" ? (answer as { roots?: unknown }).roots : null;
  if (!Array.isArray(roots)) return [];
  return roots
    .filter((root): root is string => typeof root === "string" && root !== "")
    .filter((root) => startsWithFolded(root, prefix))
    .slice(0, MENTION_LIMIT)
    .map((root) => ({ label: root, path: root, isDirectory: true }));
}

/** The entries of a files/browse answer whose names start with the prefix. */
export function entryRows(answer: unknown, prefix: string): MentionRow[] {
  const entries =
    answer && typeof answer === "object" ? (answer as { entries?: unknown }).entries : null;
  if (!Array.isArray(entries)) return [];
  const rows: MentionRow[] = [];
  for (const entry of entries) {
    if (rows.length === MENTION_LIMIT) break;
    if (!entry || typeof entry !== "object") continue;
    const { name, path, is_dir: isDir } = entry as Record<string, unknown>;
    if (typeof name !== "string" || typeof path !== "string" || name === "" || path === "") {
      continue;
    }
    if (!startsWithFolded(name, prefix)) continue;
    rows.push({ label: name, path, isDirectory: isDir === true });
  }
  return rows;
}

/**
 * The rows of an earlier answer that still fit the query typed since: the same kind and folder,
 * narrowed by the new prefix. While the next answer is on its way the list narrows at once, and
 * nothing from another folder can be chosen in place of what the user typed.
 */
export function rowsStillMatching(
  rows: MentionRow[],
  answeredQuery: string,
  query: string,
): MentionRow[] {
  const was = planMention(answeredQuery);
  const now = planMention(query);
  if (was.kind !== now.kind) return [];
  if (was.kind === "browse" && now.kind === "browse" && was.folder !== now.folder) return [];
  return rows.filter((row) => startsWithFolded(row.label, now.prefix));
}
