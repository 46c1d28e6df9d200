// The box names a saved version "YYYYMMDD_<second part>_<message with underscores>".

export interface SnapshotName {
  name: string;
  /** The message as the user wrote it, or the whole name when it does not split. */
  message: string;
  /** "YYYY-MM-DD", or null when the name carries no date. */
  date: string | null;
}

export function readSnapshot(name: string): SnapshotName {
  const match = /^(\d{4})(\d{2})(\d{2})_[^_]+_?(.*)$/.exec(name);
  if (!match) return { name, message: name, date: null };
  const [, y, m, d, rest] = match;
  return { name, message: rest.replace(/_/g, " ").trim(), date: `${y}-${m}-${d}` };
}
