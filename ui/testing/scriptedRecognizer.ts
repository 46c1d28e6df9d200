// A browser speech recognizer that a test speaks through: it writes down how it was set up, started
// and stopped, so a test can tell which detector ran and when.
import type { RecognitionEvent, SpeechRecognizer } from "../voice/engine/recognizer";

export class ScriptedRecognizer implements SpeechRecognizer {
  continuous = false;
  interimResults = false;
  lang = "";
  maxAlternatives = 1;
  onresult: ((event: RecognitionEvent) => void) | null = null;
  onerror: ((event: { error: string }) => void) | null = null;
  onend: (() => void) | null = null;
  started = 0;
  aborted = 0;
  ended = false;

  constructor(private readonly throwsOnStart = false) {}

  /** Started and neither aborted nor ended. */
  get live() {
    return this.started > 0 && this.aborted === 0 && !this.ended;
  }

  start() {
    if (this.throwsOnStart) throw new Error("no se puede");
    this.started += 1;
  }

  abort() {
    this.aborted += 1;
  }

  /** Results from `from` on are new; each result is a list of alternatives. */
  say(results: string[][], from = 0) {
    this.onresult?.({
      resultIndex: from,
      results: results.map((alternatives) => alternatives.map((transcript) => ({ transcript }))),
    });
  }

  fail(error: string) {
    this.onerror?.({ error });
    this.end();
  }

  end() {
    this.ended = true;
    this.onend?.();
  }
}
