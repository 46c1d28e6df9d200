// A streamed answer is cut into top-level Markdown blocks so that each finished block is parsed
// once and only the block still growing is parsed again. A cut is made only where the parser
// itself could not join the two sides: after a blank line, before a line that starts at the
// margin, outside fenced code and the HTML blocks that run over blank lines, and never between
// two items of one list (a blank line there makes the whole list loose). Reference definitions
// reach back over the whole text, so a text that may hold one stays whole.

const BLANK = /^[ \t\r]*$/;
const AT_MARGIN = /^\S/;
const LIST_ITEM = /^ {0,3}(?:[-+*]|\d{1,9}[.)])(?:[ \t]|\r?$)/;
const FENCE_OPEN = /^( {0,3})(`{3,}|~{3,})(.*)$/;
const FENCE_CLOSE = /^ {0,3}(`{3,}|~{3,})[ \t\r]*$/;
const HTML_OPEN: readonly [RegExp, RegExp][] = [
  [/^ {0,3}<(?:pre|script|style|textarea)(?:[\s>]|$)/i, /<\/(?:pre|script|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<\?/, /\?>/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
  [/^ {0,3}<![A-Za-z]/, />/],
];

interface Fence {
  char: string;
  length: number;
}

function openedFence(line: string): Fence | null {
  const m = FENCE_OPEN.exec(line);
  if (!m) return null;
  const marker = m[2] ?? "";
  // A backtick fence's info string may not hold a backtick; such a line is inline code.
  if (marker[0] === "`" && (m[3] ?? "").includes("`")) return null;
  return { char: marker[0] ?? "`", length: marker.length };
}

function closesFence(line: string, fence: Fence): boolean {
  const m = FENCE_CLOSE.exec(line);
  const marker = m?.[1] ?? "";
  return marker[0] === fence.char && marker.length >= fence.length;
}

/**
 * The text cut into blocks; joined they give the text back. Given the blocks of an earlier text
 * that this one continues, only its last two are cut again, so a growing answer costs the length
 * of its open blocks, not of all of it. Two, because the cut before the last block was chosen by
 * a first line that may have been still arriving ("2" of "2. punto").
 */
export function splitMarkdownBlocks(text: string, earlier?: EarlierSplit): string[] {
  if (text.includes("]:")) return [text];
  if (earlier && earlier.blocks.length > 2 && text.startsWith(earlier.text)) {
    const kept = earlier.blocks.slice(0, -2);
    const from = kept.reduce((n, block) => n + block.length, 0);
    return [...kept, ...cut(text.slice(from))];
  }
  return cut(text);
}

export interface EarlierSplit {
  text: string;
  blocks: string[];
}

function cut(text: string): string[] {
  const blocks: string[] = [];
  let start = 0;
  let at = 0;
  let fence: Fence | null = null;
  let htmlEnd: RegExp | null = null;
  let hasList = false;
  let previousBlank = false;
  while (at < text.length) {
    const newline = text.indexOf("\n", at);
    const end = newline === -1 ? text.length : newline + 1;
    const line = text.slice(at, newline === -1 ? text.length : newline);
    if (fence) {
      if (closesFence(line, fence)) fence = null;
      previousBlank = false;
    } else if (htmlEnd) {
      if (htmlEnd.test(line)) htmlEnd = null;
      previousBlank = BLANK.test(line);
    } else if (BLANK.test(line)) {
      previousBlank = true;
    } else {
      const listItem = LIST_ITEM.test(line);
      if (previousBlank && at > start && AT_MARGIN.test(line) && !(listItem && hasList)) {
        blocks.push(text.slice(start, at));
        start = at;
        hasList = false;
      }
      previousBlank = false;
      if (listItem) hasList = true;
      fence = openedFence(line);
      if (!fence) {
        const html = HTML_OPEN.find(([open]) => open.test(line));
        if (html && !html[1].test(line.replace(html[0], ""))) htmlEnd = html[1];
      }
    }
    at = end;
  }
  if (start < text.length || blocks.length === 0) blocks.push(text.slice(start));
  return blocks;
}

// The row of dashes under a table's header row.
const TABLE_RULE = /^[ \t]*\|?[ \t]*:?-+:?[ \t]*(\||$)/;

/**
 * Whether a block begins as a table does: a header row with a bar, then the row of dashes. Read
 * line by line, so a long first line costs one pass and not one per bar in it.
 */
export function startsTable(block: string): boolean {
  const first = block.indexOf("\n");
  if (first === -1 || !block.slice(0, first).includes("|")) return false;
  const second = block.indexOf("\n", first + 1);
  return TABLE_RULE.test(block.slice(first + 1, second === -1 ? undefined : second));
}

// A row that opens with a bar can only be one more row of the table above it.
const BAR_ROW = /^ {0,3}\|/;
/** How many body rows of a streaming table make one part. */
export const TABLE_ROWS_PER_PART = 16;

export interface TableParts {
  /** The header row and the row of dashes, each with its line break. */
  head: string;
  /** The head followed by each run of body rows, the last still growing. */
  parts: string[];
}

/**
 * A table block cut into runs of rows, each a small table of its own under the same head: the
 * parser reads every row of a table by itself, against the head alone, so the runs' rows are the
 * table's. Null when a line might be anything but one more row, or for any other block.
 */
export function tableParts(block: string): TableParts | null {
  if (!startsTable(block)) return null;
  const lines = block.split("\n");
  const head = `${lines[0] ?? ""}\n${lines[1] ?? ""}\n`;
  const body = lines.slice(2);
  let end = body.length;
  while (end > 0 && BLANK.test(body[end - 1] ?? "")) end -= 1;
  const rows = body.slice(0, end);
  // The last line may still be arriving; what the parser makes of it decides.
  if (!rows.slice(0, -1).every((row) => BAR_ROW.test(row))) return null;
  const parts: string[] = [];
  for (let at = 0; at < rows.length; at += TABLE_ROWS_PER_PART)
    parts.push(head + rows.slice(at, at + TABLE_ROWS_PER_PART).join("\n"));
  return { head, parts };
}

export interface FencedCode {
  /** The code element's class, as the parser would give it. */
  className: string | undefined;
  /** The code element's text: the lines inside the fence, each followed by a line break. */
  text: string;
}

/**
 * A block that is one fenced code block at the margin and nothing else (closed or still open),
 * read without the Markdown parser: code is shown as it stands, so a long block costs no parse.
 * Null for anything less plain (tabs, escapes or entities in the info string), which goes to the
 * parser.
 */
export function plainFencedCode(block: string): FencedCode | null {
  if (block.includes("\t") || block.includes("\r")) return null;
  const lines = block.split("\n");
  const first = lines[0] ?? "";
  const opened = FENCE_OPEN.exec(first);
  const fence = openedFence(first);
  if (!opened || !fence) return null;
  const info = (opened[3] ?? "").trim();
  if (/[\\&]/.test(info)) return null;
  const indent = (opened[1] ?? "").length;
  // The line break that ends the text belongs to no line of its own.
  if (lines.length > 1 && lines[lines.length - 1] === "") lines.pop();
  let body = lines.slice(1);
  const closing = body.findIndex((line) => closesFence(line, fence));
  if (closing !== -1) {
    if (!body.slice(closing + 1).every((line) => BLANK.test(line))) return null;
    body = body.slice(0, closing);
  }
  const code = body.map((line) => line.replace(new RegExp(`^ {0,${indent}}`), "")).join("\n");
  const language = info.split(/[ \t]/)[0] ?? "";
  return {
    className: language === "" ? undefined : `language-${language}`,
    text: code === "" ? "" : `${code}\n`,
  };
}
