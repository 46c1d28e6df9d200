// The browser's speech recognizer as the detectors use it. WebKitGTK has none, and Debian's Chromium
// has one that fails with "audio-capture" or "network", so nothing may depend on it.

/** One alternative of a result. */
export interface RecognizedAlternative {
  transcript: string;
}

export interface RecognitionResultList {
  readonly length: number;
  [index: number]: ArrayLike<RecognizedAlternative> | undefined;
}

export interface RecognitionEvent {
  /** The first result that is new in this event. */
  resultIndex: number;
  results: RecognitionResultList;
}

/** The part of the page's `SpeechRecognition` the detectors drive. */
export interface SpeechRecognizer {
  continuous: boolean;
  interimResults: boolean;
  lang: string;
  maxAlternatives: number;
  onresult: ((event: RecognitionEvent) => void) | null;
  onerror: ((event: { error: string }) => void) | null;
  onend: (() => void) | null;
  start(): void;
  abort(): void;
}

export type RecognizerFactory = () => SpeechRecognizer;

/** The errors after which the recognizer is given up for the level detector. */
export const RECOGNIZER_BROKEN_ERRORS: ReadonlySet<string> = new Set([
  "not-allowed",
  "service-not-allowed",
  "network",
  "audio-capture",
  "language-not-supported",
]);

/** Ends in a row without any result after which the recognizer is given up as well. */
export const FRUITLESS_ENDS_TO_GIVE_UP = 5;

/** The page's recognizer, or null where the web view has none. */
export function pageRecognizer(): RecognizerFactory | null {
  const scope = window as unknown as {
    SpeechRecognition?: new () => SpeechRecognizer;
    webkitSpeechRecognition?: new () => SpeechRecognizer;
  };
  const Recognizer = scope.SpeechRecognition ?? scope.webkitSpeechRecognition;
  return Recognizer ? () => new Recognizer() : null;
}

/** The texts of every alternative of the event's new results; empty ones are left out. */
export function newAlternatives(event: RecognitionEvent): string[] {
  const texts: string[] = [];
  const results = event.results;
  for (let i = Math.max(0, event.resultIndex); i < (results?.length ?? 0); i += 1) {
    const result = results[i];
    if (!result) continue;
    for (let j = 0; j < result.length; j += 1) {
      const text = result[j]?.transcript;
      if (typeof text === "string" && text.trim()) texts.push(text);
    }
  }
  return texts;
}
