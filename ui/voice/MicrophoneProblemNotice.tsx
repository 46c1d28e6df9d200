import { useEffect, useState } from "react";
import {
  MICROPHONE_PROBLEM_EVENT,
  MICROPHONE_PROBLEM_TEXTS,
  type MicrophoneProblem,
} from "./microphoneProblem";

/** Long enough to read after a hotkey pressed with the eyes elsewhere. */
export const MICROPHONE_NOTICE_MS = 6_000;

/** Main's word that the microphone could not be opened, over whichever screen is showing. */
export function MicrophoneProblemNotice() {
  const [shown, setShown] = useState<{ problem: MicrophoneProblem; seq: number } | null>(null);

  useEffect(() => {
    const listener = (event: Event) => {
      const problem = (event as CustomEvent<unknown>).detail;
      if (problem !== "ninguno" && problem !== "denegado") return;
      setShown((before) => ({ problem, seq: (before?.seq ?? 0) + 1 }));
    };
    window.addEventListener(MICROPHONE_PROBLEM_EVENT, listener);
    return () => window.removeEventListener(MICROPHONE_PROBLEM_EVENT, listener);
  }, []);

  // Each new attempt shows the notice for its own full time.
  useEffect(() => {
    if (!shown) return;
    const timer = window.setTimeout(() => setShown(null), MICROPHONE_NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [shown]);

  if (!shown) return null;
  return (
    // Read out at once but no alert of its own: the screen under it keeps its alerts and clicks.
    <div
      aria-live="assertive"
      data-microphone-problem={shown.problem}
      className="pointer-events-none fixed left-1/2 top-4 z-50 -translate-x-1/2 rounded-vel-lg border border-vel-border bg-vel-surface px-4 py-2 text-sm text-vel-text-primary shadow-vel-md"
    >
      {MICROPHONE_PROBLEM_TEXTS[shown.problem]}
    </div>
  );
}
