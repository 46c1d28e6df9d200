// The program asks its own questions: the engine's confirm()/alert()/prompt() draw nothing usable
// where the web view cannot parent them (a black rectangle on a desktop without a compositor), and
// they freeze the page's script while open. A question waits here until the host on screen takes
// it.

export interface Question {
  /** The question itself, the dialog's title. */
  t: string;
  /** What follows from the answer, under the title. */
  d?: string;
  /** The button that goes ahead. */
  verbo: string;
  /** True where going ahead cannot be undone: the button is drawn as a warning. */
  peligro?: boolean;
}

export interface TextQuestion extends Question {
  /** The field's label. */
  campo: string;
  /** The browser's autocomplete hint; "one-time-code" for a code. */
  autocompletar?: string;
}

export type Ask =
  | { kind: "confirm"; q: Question; answer(ok: boolean): void }
  | { kind: "text"; q: TextQuestion; answer(value: string | null): void }
  | { kind: "notice"; q: { t: string; d?: string }; answer(): void };

let queue: readonly Ask[] = [];
const watchers = new Set<() => void>();

function change(next: readonly Ask[]) {
  queue = next;
  for (const watcher of watchers) watcher();
}

function push(ask: Ask) {
  change([...queue, ask]);
}

/** The first question waiting, the one on screen. */
export function currentAsk(): Ask | null {
  return queue[0] ?? null;
}

export function watchAsks(watcher: () => void): () => void {
  watchers.add(watcher);
  return () => void watchers.delete(watcher);
}

/** Takes the question on screen off the queue; the next one, if any, shows. */
export function settle(ask: Ask) {
  change(queue.filter((other) => other !== ask));
}

/** True when the user goes ahead; false when they back out (Cancelar, Escape, the backdrop). */
export function askConfirm(q: Question): Promise<boolean> {
  return new Promise((resolve) => push({ kind: "confirm", q, answer: resolve }));
}

/** The text typed, or null when the user backs out. */
export function askText(q: TextQuestion): Promise<string | null> {
  return new Promise((resolve) => push({ kind: "text", q, answer: resolve }));
}

/** Shows a message that needs no answer; settles once the user has read it. */
export function tell(t: string, d?: string): Promise<void> {
  return new Promise((resolve) => push({ kind: "notice", q: { t, d }, answer: resolve }));
}

/**
 * A one-line text made for a native box, split into a title and what follows: a closing
 * question after a preamble becomes the title ("… dura ~5 min. ¿Actualizar ahora?"), and a
 * leading question keeps its explanation under it ("¿Revocar? Perderá acceso.").
 */
export function splitQuestion(text: string): { t: string; d?: string } {
  const whole = text.trim();
  const closing = /^([\s\S]*\S)\s+(¿[^¿]*\?)$/.exec(whole);
  if (closing) return { t: closing[2], d: closing[1] };
  const leading = /^([^?]*\?)\s+([\s\S]+)$/.exec(whole);
  if (leading) return { t: leading[1], d: leading[2] };
  return { t: whole };
}

/** A yes/no question asked with the text and the button's verb; tests answer it at once. */
export type Confirm = (text: string, verbo: string) => boolean | Promise<boolean>;

/** askConfirm for a text written as one line: its question becomes the title. */
export function confirmText(text: string, verbo: string, peligro = true): Promise<boolean> {
  return askConfirm({ ...splitQuestion(text), verbo, peligro });
}

/** Backs out of every question still waiting (a window that starts afresh, a test's end). */
export function dropAsks() {
  const waiting = queue;
  change([]);
  for (const ask of waiting) {
    if (ask.kind === "confirm") ask.answer(false);
    else if (ask.kind === "text") ask.answer(null);
    else ask.answer();
  }
}
