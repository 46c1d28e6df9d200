// The think form: how an assistant message carries its reasoning inside `content`, written while
// the answer streams and split again for display.

const OPEN = "<think>";
const CLOSE = "</think>";

/** The content of an answer so far: reasoning alone while it runs, then reasoning and answer. */
export function thinkForm(reasoning: string, answer: string, answerBegun: boolean): string {
  if (reasoning === "") return answer;
  return answerBegun ? `${OPEN}${reasoning}${CLOSE}${answer}` : `${OPEN}${reasoning}`;
}

export interface ThinkSplit {
  /** The reasoning, trimmed; null when the content has none. */
  reasoning: string | null;
  /** True while the reasoning has no closing tag yet. */
  reasoningRunning: boolean;
  answer: string;
}

/** Splits a content in the think form into what the pages show as reasoning and as answer. */
export function splitThinkForm(content: string): ThinkSplit {
  const open = content.indexOf(OPEN);
  if (open < 0) return { reasoning: null, reasoningRunning: false, answer: content.trimStart() };
  const before = content.slice(0, open);
  const close = content.indexOf(CLOSE, open + OPEN.length);
  if (close < 0) {
    return {
      reasoning: content.slice(open + OPEN.length).trim(),
      reasoningRunning: true,
      answer: before.trimStart(),
    };
  }
  return {
    reasoning: content.slice(open + OPEN.length, close).trim(),
    reasoningRunning: false,
    answer: (before + content.slice(close + CLOSE.length)).trimStart(),
  };
}
