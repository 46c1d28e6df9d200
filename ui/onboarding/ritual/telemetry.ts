// The ritual's own records of how it went: a local event list (never sent anywhere) and a debug
// log on the console that is off unless asked for. Neither ever holds what the user typed.
import { readStorage, writeStorage } from "../../platform";

export const TELEMETRY_KEY = "onb_telemetry.v1";
export const DEBUG_KEY = "onb_debug";
export const TELEMETRY_LIMIT = 200;

export type TelemetryName =
  | "ritual_start"
  | "phase_enter"
  | "step_enter"
  | "step_complete"
  | "tts_fallback"
  | "back"
  | "swipe_confirm"
  | "ritual_complete"
  | "ritual_error"
  | "skip"
  | "a11y_state";

export interface TelemetryEvent {
  t: number;
  name: TelemetryName;
  data: Record<string, string | number | boolean>;
}

export function readTelemetry(): TelemetryEvent[] {
  try {
    const list = JSON.parse(readStorage(TELEMETRY_KEY) ?? "[]") as unknown;
    return Array.isArray(list) ? (list as TelemetryEvent[]) : [];
  } catch {
    return [];
  }
}

/** Appends an event, keeping the latest 200. */
export function track(
  name: TelemetryName,
  data: TelemetryEvent["data"] = {},
  now = Date.now(),
): void {
  const list = [...readTelemetry(), { t: now, name, data }].slice(-TELEMETRY_LIMIT);
  writeStorage(TELEMETRY_KEY, JSON.stringify(list));
}

// ---- the debug log -------------------------------------------------------------------------

declare global {
  interface Window {
    __ONB_DEBUG__?: boolean;
    /** Turns the onboarding's debug log on or off from the console. */
    onbDebug?: (on?: boolean) => void;
  }
}

let clockStart = Date.now();

/** The log's times count from here: the ritual's mount. */
export function resetDebugClock(now = Date.now()): void {
  clockStart = now;
}

export const debugOn = () => readStorage(DEBUG_KEY) === "1" || window.__ONB_DEBUG__ === true;

export const shorten = (text: string, limit = 42) =>
  text.length > limit ? `${text.slice(0, limit)}…` : text;

/** One console line "[ONB +Nms] [tag] message", in three colours, when the log is on. */
export function debugLog(tag: string, message: string, now = Date.now()): void {
  if (!debugOn()) return;
  console.log(
    `%c[ONB +${now - clockStart}ms] %c[${tag}] %c${shorten(message)}`,
    "color:#888",
    "color:#7dd3fc;font-weight:bold",
    "color:inherit",
  );
}

export function installDebugSwitch(): void {
  window.onbDebug = (on = true) => void writeStorage(DEBUG_KEY, on ? "1" : "0");
}
