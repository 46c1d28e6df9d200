// Streamed chat answers planned per question: the box answers each question with the text planned
// for it, as newline-delimited JSON cut into network chunks at arbitrary bytes (inside a line or a
// character), with lines no reader can use mixed in when asked, or cut off half way.
import { malformedLine, unknownKindLine } from "../fakebox/faults";
import { chatLine, cutBytes } from "../fakebox/routes/chat";
import { isAnswer, requireUser, type Answer, type FakeBox } from "../fakebox/server";
import { bodyOf } from "../fakebox/routes/shell";

const WORDS = [
  "la",
  "casa",
  "canción",
  "corazón",
  "niño",
  "mañana",
  "árbol",
  "camión",
  "lápiz",
  "ñandú",
  "sol",
  "luna",
  "río",
  "montaña",
  "café",
  "pan",
  "jardín",
  "ventana",
  "música",
  "pingüino",
  "acción",
  "reunión",
  "llamada",
  "agenda",
  "tarea",
  "correo",
  "vecino",
  "ciudad",
  "paseo",
  "lluvia",
];

/** A small seeded generator, so a run's answers can be told again from their number. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export interface PlannedAnswer {
  /** The whole answer text, as the page should store it. */
  text: string;
  /** The first and the last word, for a page to tell the answer began and ended. */
  firstWord: string;
  lastWord: string;
  /**
   * What the page may keep of an answer the box cuts: the text of its first line, of its first two,
   * and so on up to all it sent (a reset throws away what the page had not read yet). Empty for a
   * whole answer.
   */
  partials: string[];
}

/** An answer of 1 to 5 KB for question `n`: paragraphs of words, ending in a word of its own. */
export function answerText(n: number): { text: string; firstWord: string; lastWord: string } {
  const next = random(n);
  const target = 1024 + Math.floor(next() * 4096);
  const lastWord = `fin${n}.`;
  let text = "";
  let words = 0;
  while (Buffer.byteLength(text) < target - lastWord.length - 1) {
    text += WORDS[Math.floor(next() * WORDS.length)];
    words += 1;
    text += words % 60 === 0 ? "\n\n" : " ";
  }
  text += lastWord;
  return { text, firstWord: text.slice(0, text.indexOf(" ")), lastWord };
}

// Pieces of 150 to 400 characters: each becomes one "text" line.
function pieces(text: string, next: () => number): string[] {
  const out: string[] = [];
  for (let at = 0; at < text.length;) {
    const size = 150 + Math.floor(next() * 250);
    out.push(text.slice(at, at + size));
    at += size;
  }
  return out;
}

export interface Answers {
  /**
   * Plans the answer to `question`: whole (cut into chunks at arbitrary bytes) or, with `cut`,
   * its first half of lines and then the connection dropped; `badLines` mixes in a line that is
   * not JSON and one of an unknown kind, which the page must skip.
   */
  plan(question: string, n: number, options?: { cut?: boolean; badLines?: boolean }): PlannedAnswer;
  /** Questions that reached the box with no plan (each is a fault of the scenario). */
  readonly unplanned: string[];
}

const CHUNK_DELAY_MS = 25;
const CUT_LINE_DELAY_MS = 200;

export function planAnswers(box: FakeBox): Answers {
  const planned = new Map<string, Answer>();
  const unplanned: string[] = [];
  box.route("POST", "chat/stream", (ctx) => {
    const claims = requireUser(ctx);
    if (isAnswer(claims)) return claims;
    const message = String(bodyOf(ctx).message ?? "");
    const answer = planned.get(message);
    if (!answer) {
      unplanned.push(message);
      return { status: 500, body: { detail: "sin respuesta planeada" } };
    }
    planned.delete(message);
    return answer;
  });
  return {
    unplanned,
    plan(question, n, options = {}) {
      const { text, firstWord, lastWord } = answerText(n);
      const next = random(n ^ 0x5bd1e995);
      const parts = pieces(text, next);
      if (options.cut) {
        const kept = parts.slice(0, Math.ceil(parts.length / 2));
        // Whole lines only, far enough apart for the page to read each before the next.
        planned.set(question, {
          chunks: kept.map((content) => chatLine({ type: "text", content })),
          chunkDelayMs: CUT_LINE_DELAY_MS,
          // A reset, as a connection that breaks on the way: WebKit reads a stream the box
          // closes cleanly before its end as an answer that ended.
          cutOff: "reset",
        });
        const partials = kept.map((_, i) => kept.slice(0, i + 1).join(""));
        return { text, firstWord, lastWord, partials };
      }
      const lines = parts.map((content) => chatLine({ type: "text", content }));
      if (options.badLines) {
        lines.splice(1, 0, malformedLine);
        lines.splice(Math.floor(lines.length / 2), 0, unknownKindLine);
      }
      const ndjson = lines.join("");
      const bytes = Buffer.byteLength(ndjson);
      const count = 8 + Math.floor(next() * 12);
      const offsets = Array.from({ length: count - 1 }, () => Math.floor(next() * bytes)).sort(
        (a, b) => a - b,
      );
      planned.set(question, { chunks: cutBytes(ndjson, offsets), chunkDelayMs: CHUNK_DELAY_MS });
      return { text, firstWord, lastWord, partials: [] };
    },
  };
}
