// The "@" of the classic chat input: where a mention starts and what choosing a row writes. The
// picker itself lists and loads the rows; this only reads and edits the input's text.

export interface MentionAt {
  /** Index of the "@". */
  start: number;
  /** The text typed after it, up to the cursor. */
  query: string;
}

/**
 * The mention the cursor stands in: an "@" at the start or after white space, followed by text
 * without white space up to the cursor. An address like "ana@correo.es" is not a mention.
 */
export function mentionAt(text: string, cursor: number): MentionAt | null {
  const before = text.slice(0, cursor);
  const match = /(^|\s)@(\S+)$/.exec(before);
  if (!match) return null;
  const query = match[2];
  return { start: before.length - query.length - 1, query };
}

export interface MentionChoice {
  text: string;
  /** Where the cursor goes after the inserted path. */
  cursor: number;
}

/**
 * The input after choosing a row. A folder gets its trailing separator (a backslash for a Windows
 * path) so the picker goes on inside it; a file is closed by a space.
 */
export function chooseMention(
  text: string,
  mention: MentionAt,
  path: string,
  isDirectory: boolean,
): MentionChoice {
  const end = mention.start + 1 + mention.query.length;
  let inserted = path;
  if (isDirectory) {
    const separator = path.includes("\\") ? "\\" : "/";
    if (!path.endsWith(separator)) inserted += separator;
  } else {
    inserted += " ";
  }
  const head = `${text.slice(0, mention.start)}@${inserted}`;
  return { text: head + text.slice(end), cursor: head.length };
}
