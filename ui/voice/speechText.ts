// What the box is asked to say: the answer's text without what must not be read out, cut at
// sentence ends into pieces small enough that speech starts soon after the first request.

/** The longest piece of text sent in one synthesis request (a longer sentence goes whole). */
export const MAX_CHUNK_CHARS = 250;
/** Shorter pieces (a stray "." or "!") are not worth a request. */
export const MIN_CHUNK_CHARS = 2;

const CODE_BLOCK = /```[\s\S]*?```/g;
const REASONING_BLOCK = /<think>[\s\S]*?<\/think>/gi;
// Markdown marks a voice would read out as words ("asterisco", "almohadilla").
const MARKUP = /[*_~`#]/g;
// A single line feed survives: it ends a sentence like a full stop does.
const WHITE_RUN = /\s{2,}/g;
const SENTENCE = /[^.!?\n]+[.!?\n]*/g;

/** Removes code and reasoning blocks and Markdown marks, and collapses runs of white space. */
export function cleanSpeechText(text: string): string {
  return text
    .replace(CODE_BLOCK, "")
    .replace(REASONING_BLOCK, "")
    .replace(MARKUP, "")
    .replace(WHITE_RUN, " ");
}

/** Each sentence with the stops that end it; a text of stops alone is one sentence. */
export function splitSentences(text: string): string[] {
  const sentences = text.match(SENTENCE);
  return sentences ?? [text];
}

/** Groups sentences in order into pieces of at most `max` characters, each trimmed. */
export function groupSentences(sentences: readonly string[], max = MAX_CHUNK_CHARS): string[] {
  const chunks: string[] = [];
  let current = "";
  for (const sentence of sentences) {
    if (current !== "" && current.length + sentence.length > max) {
      chunks.push(current.trim());
      current = sentence;
    } else {
      current += sentence;
    }
  }
  if (current.trim() !== "") chunks.push(current.trim());
  return chunks;
}

/** The pieces of an answer's text, in speaking order, one synthesis request each. */
export function speechChunks(text: string): string[] {
  return groupSentences(splitSentences(cleanSpeechText(text)));
}
