// The arithmetic of a list drawn by windows of rows: which rows run together, the space left for
// the rows not drawn, and how many columns a CSS grid shows.

export type Slot<T> = { kind: "items"; items: T } | { kind: "gap"; key: string; height: number };

export interface PlacedRow {
  index: number;
  start: number;
  end: number;
}

export type PlacedSlot =
  { kind: "rows"; rows: number[] } | { kind: "gap"; key: string; height: number };

/**
 * Lays the drawn rows out as runs of neighbours, with the space above the first run (`top`),
 * between runs (a row kept drawn far from the others, such as the focused one) and below the last
 * (`bottom`). Rows' `start`/`end` are in the scroller's content, `margin` is where the list starts
 * in it, `total` the list's whole height, and `gap` the space the CSS leaves between siblings (a
 * gap element has that space on both of its sides).
 */
export function placeSlots(
  rows: readonly PlacedRow[],
  { margin, gap, total }: { margin: number; gap: number; total: number },
): { top: number; bottom: number; slots: PlacedSlot[] } {
  if (rows.length === 0) return { top: 0, bottom: Math.max(0, total), slots: [] };
  const slots: PlacedSlot[] = [];
  let run: number[] = [rows[0].index];
  for (let i = 1; i < rows.length; i += 1) {
    const prev = rows[i - 1];
    const row = rows[i];
    if (row.index === prev.index + 1) {
      run.push(row.index);
      continue;
    }
    slots.push({ kind: "rows", rows: run });
    slots.push({
      kind: "gap",
      key: `gap-before-${row.index}`,
      height: Math.max(0, row.start - prev.end - 2 * gap),
    });
    run = [row.index];
  }
  slots.push({ kind: "rows", rows: run });
  const last = rows[rows.length - 1];
  return {
    top: Math.max(0, rows[0].start - margin),
    bottom: Math.max(0, total - (last.end - margin)),
    slots,
  };
}

/** Columns of a computed `grid-template-columns` ("240px 240px 240px"); 1 where it is no grid. */
export function gridColumnCount(template: string): number {
  const tracks = template
    .replace(/\[[^\]]*\]/g, " ")
    .trim()
    .split(/\s+/)
    .filter((t) => t !== "" && t !== "none");
  return Math.max(1, tracks.length);
}

export const rowOfItem = (index: number, columns: number) =>
  Math.floor(index / Math.max(1, columns));
