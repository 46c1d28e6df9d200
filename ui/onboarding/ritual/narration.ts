// How long the ritual lets the assistant speak before it moves on. Speech may fail, stall or never
// start in a web view without audio, so every wait here has an end of its own.

export const PROLOGUE_TEXT = "Algo está por despertar.";
export const PROLOGUE_TYPE_MS = 55;
export const CAPTION_TYPE_MS = 32;
export const HINT_MS = 1600;
export const HINT_REDUCED_MS = 200;
export const EXPAND_MS = 600;
export const EXPAND_REDUCED_MS = 100;
export const FORM_AFTER_SPEECH_MS = 150;
export const FORM_AT_LATEST_MS = 3200;
export const SLIDE_MS = 260;
export const SAFETY_MS = 21_000;
export const SAFETY_RECHECK_MS = 5000;

/** The least time a monologue line stays: 55 ms a character and 600 ms, at most 9 s. */
export const lineMinimumMs = (text: string) => Math.min(55 * text.length + 600, 9000);

export interface MonologueDeps {
  speak(text: string): Promise<boolean>;
  isSpeaking(): boolean;
  stopAll(): void;
  reduced: boolean;
  /** Resolves when the user taps the line away. */
  skipped: Promise<void>;
  wait?: (ms: number) => Promise<void>;
}

export type MonologueEnd = "played" | "silent" | "skipped" | "stalled";

const defaultWait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Speaks a line of the greeting or the closing and resolves when the ritual may go on: once the
 * line has both played and stayed its minimum time, after one more try when it did not play, or
 * when the user skipped it. With reduced motion only the minimum time counts.
 */
export async function playMonologue(text: string, deps: MonologueDeps): Promise<MonologueEnd> {
  const wait = deps.wait ?? defaultWait;
  let skipped = false;
  const skip = deps.skipped.then(() => {
    skipped = true;
    return "skipped" as const;
  });
  const speech = (async () => {
    let played = await deps.speak(text);
    if (!played && !deps.reduced && !skipped) played = await deps.speak(text);
    return played;
  })();
  if (deps.reduced) {
    const end = await Promise.race([wait(lineMinimumMs(text)).then(() => "silent" as const), skip]);
    if (end === "skipped") deps.stopAll();
    return end;
  }
  const minimum = wait(lineMinimumMs(text));
  const played = Promise.all([speech, minimum]).then(([ok]) =>
    ok ? ("played" as const) : ("silent" as const),
  );
  // A line still sounding long after its time is checked again now and then, then cut.
  const safety = minimum
    .then(() => wait(SAFETY_MS))
    .then(async () => {
      while (deps.isSpeaking()) await wait(SAFETY_RECHECK_MS);
      return "stalled" as const;
    });
  const end = await Promise.race([played, safety, skip]);
  if (end !== "played" && end !== "silent") deps.stopAll();
  return end;
}

/**
 * Speaks a step's line and shows its form 150 ms after the speech ends, or 3.2 s after entering,
 * whichever comes first; the form shows once. Gives a function that shows it at once (a tap).
 */
export function narrateStep(
  text: string,
  deps: { speak(text: string): Promise<unknown>; showForm(): void },
): () => void {
  let shown = false;
  const timers: ReturnType<typeof setTimeout>[] = [];
  const show = () => {
    if (shown) return;
    shown = true;
    for (const timer of timers) clearTimeout(timer);
    deps.showForm();
  };
  timers.push(setTimeout(show, FORM_AT_LATEST_MS));
  void deps.speak(text).then(
    () => {
      if (!shown) timers.push(setTimeout(show, FORM_AFTER_SPEECH_MS));
    },
    () => undefined,
  );
  return show;
}
