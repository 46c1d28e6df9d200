// Line diffs of two texts over one longest-common-subsequence table. The classic views show every
// line and take the old line as removed first where both ways are as long; the v3 view takes the
// new line first and folds the unchanged stretches away.

export type DiffSign = "+" | "-" | " ";

export interface DiffLine {
  sign: DiffSign;
  text: string;
}

export interface ClassicDiff {
  lines: DiffLine[];
  added: number;
  removed: number;
}

const splitLines = (text: string): string[] => (text === "" ? [] : text.split("\n"));

function diffLines(before: string[], after: string[], addedFirst: boolean): DiffLine[] {
  const n = before.length;
  const m = after.length;
  const width = m + 1;
  // lcs[i * width + j]: the common length of before[i..] and after[j..].
  const lcs = new Uint32Array((n + 1) * width);
  for (let i = n - 1; i >= 0; i -= 1)
    for (let j = m - 1; j >= 0; j -= 1)
      lcs[i * width + j] =
        before[i] === after[j]
          ? lcs[(i + 1) * width + j + 1] + 1
          : Math.max(lcs[(i + 1) * width + j], lcs[i * width + j + 1]);
  const lines: DiffLine[] = [];
  let i = 0;
  let j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && before[i] === after[j]) {
      lines.push({ sign: " ", text: before[i] });
      i += 1;
      j += 1;
      continue;
    }
    const dropOld = i < n ? lcs[(i + 1) * width + j] : -1;
    const takeNew = j < m ? lcs[i * width + j + 1] : -1;
    const remove = addedFirst ? dropOld > takeNew : dropOld >= takeNew;
    if (remove) {
      lines.push({ sign: "-", text: before[i] });
      i += 1;
    } else {
      lines.push({ sign: "+", text: after[j] });
      j += 1;
    }
  }
  return lines;
}

/** Every line of both texts with its sign, and the counts of added and removed lines. */
export function lineDiff(before: string, after: string): ClassicDiff {
  const lines = diffLines(splitLines(before), splitLines(after), false);
  return {
    lines,
    added: lines.filter((l) => l.sign === "+").length,
    removed: lines.filter((l) => l.sign === "-").length,
  };
}

export interface FoldedLine {
  sign: DiffSign;
  text: string;
  /** A folded stretch of unchanged lines. */
  gap?: true;
}

/** The changed lines and their neighbours; every other stretch of unchanged lines as one gap. */
export function foldedLineDiff(before: string, after: string): FoldedLine[] {
  const lines = diffLines(splitLines(before), splitLines(after), true);
  const changed = (k: number) => k >= 0 && k < lines.length && lines[k].sign !== " ";
  const folded: FoldedLine[] = [];
  lines.forEach((line, k) => {
    if (changed(k) || changed(k - 1) || changed(k + 1)) folded.push(line);
    else if (!folded[folded.length - 1]?.gap) folded.push({ sign: " ", text: "…", gap: true });
  });
  return folded;
}

/** How a folded line is printed: sign, a space and the text; a gap is "  …". */
export const foldedLineText = (line: FoldedLine): string => `${line.sign} ${line.text}`;

function sortedKeys(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(sortedKeys);
  if (value !== null && typeof value === "object")
    return Object.fromEntries(
      Object.keys(value)
        .sort()
        .map((key) => [key, sortedKeys((value as Record<string, unknown>)[key])]),
    );
  return value;
}

/** JSON with the keys of every object sorted, indented by two spaces: equal specs read equal. */
export function canonicalJson(value: unknown): string {
  return JSON.stringify(sortedKeys(value), null, 2) ?? "";
}
