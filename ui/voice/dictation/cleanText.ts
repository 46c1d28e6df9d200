// What the box heard, made fit to type into another program. Some speech models wrap their answer in
// special-token tags and role words; those go, and so does every line break, so that no Enter ever
// reaches the focused program (a terminal would run what was dictated).

const TAG = /<\|?[^<>]*\|?>/g;
// A whole word by Spanish letters too: the "final" of "finalé" is part of a word and stays.
const ROLE_WORDS =
  /(?<![\p{L}\p{N}_])(?:channel|thought|message|analysis|assistant|user|system|final)(?![\p{L}\p{N}_])/giu;
const LEFTOVER = /[<>|]/g;

/** The shortest cleaned text that is pasted. */
export const SHORTEST_PASTED_TEXT = 2;

/** The transcription without tags, role words, brackets, bars or line breaks, on one trimmed line. */
export function cleanDictationText(text: string): string {
  return text
    .replace(TAG, " ")
    .replace(ROLE_WORDS, " ")
    .replace(LEFTOVER, " ")
    .replace(/\s+/g, " ")
    .trim();
}

/** The text to paste, or null when too little is left to be worth typing. */
export function textToPaste(transcription: string): string | null {
  const cleaned = cleanDictationText(transcription);
  return cleaned.length >= SHORTEST_PASTED_TEXT ? cleaned : null;
}
