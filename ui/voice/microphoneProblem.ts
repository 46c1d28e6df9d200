// A microphone that cannot be opened, told to the user wherever they spoke from: a hotkey or the
// wake word with main away shows it on the island, an orb or a hotkey with main on screen in main
// itself. Without it a press of the talk or dictation hotkey on a computer with no microphone
// chimed and then nothing happened at all.
import { emitIslandNotify, pushMainVisibility } from "../desktop";

/** "ninguno": no capture device at all; "denegado": the system or the user refused it. */
export type MicrophoneProblem = "ninguno" | "denegado";

export const MICROPHONE_PROBLEM_TEXTS: Record<MicrophoneProblem, string> = {
  ninguno: "No hay micrófono conectado",
  denegado: "No tengo permiso del micrófono",
};

/** The window event main's notice listens to; its detail is the problem. */
export const MICROPHONE_PROBLEM_EVENT = "voice-microphone-problem";

/**
 * What a failed microphone request says. A refusal is named as such; everything else (no device,
 * WebKitGTK's OverconstrainedError over an empty device list, a device another program holds, a
 * web view without capture) leaves the user with no microphone to speak into.
 */
export function microphoneProblemOf(error: unknown): MicrophoneProblem {
  const name =
    typeof error === "object" && error !== null ? (error as { name?: unknown }).name : "";
  return name === "NotAllowedError" || name === "SecurityError" ? "denegado" : "ninguno";
}

/**
 * Shows the problem on the island, which shows it while main is away, and, for what the user did
 * (a hotkey, an orb), in main as well. The wake word opening on its own at start is told on the
 * island only: main's screens have their own word for a missing microphone where it matters.
 */
export function tellMicrophoneProblem(
  problem: MicrophoneProblem,
  {
    inMain = true,
    notify = emitIslandNotify,
    tellMainVisibility = pushMainVisibility,
  }: {
    inMain?: boolean;
    notify?: typeof emitIslandNotify;
    tellMainVisibility?: () => void;
  } = {},
): void {
  notify({ title: "Velmora", body: MICROPHONE_PROBLEM_TEXTS[problem] });
  // The island learns that main went away a second late, so that a quick switch away and back
  // never flickers its capsule; a hotkey pressed just as main was hidden would then wait that
  // second for its answer. The island is told main's state now instead.
  tellMainVisibility();
  if (inMain) window.dispatchEvent(new CustomEvent(MICROPHONE_PROBLEM_EVENT, { detail: problem }));
}
