// What the detectors listen for: the assistant's name to wake it, the stop words of the assistant's
// language to cut it short. Both are compared after one normalisation, so accents, capitals and
// punctuation never decide a match, and a match is containment: "velmoras" holds "velmora".

/** A second wake within this long of a match is ignored. */
export const WAKE_COOL_DOWN_MS = 4_500;

/** Lower case, accents taken off, only a-z, 0-9 and white space kept, trimmed. */
export function normaliseSpoken(text: string): string {
  return text
    .toLowerCase()
    .normalize("NFD")
    .replace(/[\u0300-\u036f]/g, "")
    .replace(/[^a-z0-9\s]/g, "")
    .trim();
}

/** Whether a heard text holds the assistant's name; a name that normalises to nothing never does. */
export function holdsName(heard: string, name: string): boolean {
  const wanted = normaliseSpoken(name);
  return wanted !== "" && normaliseSpoken(heard).includes(wanted);
}

const RECOGNIZER_LANGUAGES: Record<string, string> = {
  es: "es-ES",
  en: "en-US",
  fr: "fr-FR",
  de: "de-DE",
  pt: "pt-BR",
  it: "it-IT",
  zh: "zh-CN",
  ja: "ja-JP",
  ko: "ko-KR",
  ru: "ru-RU",
  ar: "ar-SA",
  ca: "ca-ES",
  nl: "nl-NL",
  pl: "pl-PL",
  tr: "tr-TR",
};

/** The browser recognizer's language for the assistant's language code; other codes go as they are. */
export const recognizerLanguage = (code: string): string =>
  Object.hasOwn(RECOGNIZER_LANGUAGES, code) ? RECOGNIZER_LANGUAGES[code] : code;

const STOP_WORDS: Record<string, readonly string[]> = {
  es: [
    "callate",
    "calla",
    "silencio",
    "para",
    "basta",
    "detente",
    "parate",
    "suficiente",
    "ya para",
    "mute",
    "mutea",
    "guarda silencio",
    "haz silencio",
    "ya callate",
    "callate ya",
    "cancela",
  ],
  en: ["stop", "shut up", "quiet", "silence", "enough", "cancel", "be quiet", "mute"],
  fr: ["tais toi", "silence", "arrete", "stop", "suffit", "chut"],
  de: ["halt", "stopp", "still", "schweig", "genug", "ruhig"],
  pt: ["para", "cala te", "silencio", "chega", "suficiente", "cale se"],
  it: ["fermati", "silenzio", "basta", "stop", "zitto", "taci"],
  nl: ["stop", "stil", "genoeg", "hou op", "zwijg"],
  pl: ["stop", "cicho", "wystarczy", "zatrzymaj sie"],
  tr: ["dur", "sus", "yeter", "sessiz ol"],
  ru: ["stop", "tiho", "zatknjs", "hvatit"],
  ko: ["meomchwo", "joyonghi", "geuman"],
  ja: ["tomare", "damatte", "yamete"],
  zh: ["ting", "anjing", "bizhui"],
};
const OTHER_STOP_WORDS = ["stop", "silence", "enough", "quiet"] as const;

/** The stop words of a language code; an unknown code gets the short international list. */
export const stopWordsFor = (code: string): readonly string[] =>
  Object.hasOwn(STOP_WORDS, code) ? STOP_WORDS[code] : OTHER_STOP_WORDS;

/** Whether a heard text holds one of the language's stop words anywhere, inside a word too. */
export function holdsStopWord(heard: string, language: string): boolean {
  const text = normaliseSpoken(heard);
  return text !== "" && stopWordsFor(language).some((word) => text.includes(word));
}

/** Whether a wake at `now` falls outside the cool-down that a match at `lastWakeAt` began. */
export const outOfCoolDown = (lastWakeAt: number | null, now: number): boolean =>
  lastWakeAt === null || now - lastWakeAt >= WAKE_COOL_DOWN_MS;
