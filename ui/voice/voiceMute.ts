// The per-device voice mute of the kiosk pages: one stored flag shared by every window of the web
// view. Other windows learn of a change through the storage event, not through the host.
import { readStorage, writeStorage } from "../platform";

export const VOICE_MUTED_KEY = "velmora.voiceMuted";

const parse = (stored: string | null) => stored === "1";

let muted = parse(readStorage(VOICE_MUTED_KEY));
const listeners = new Set<(muted: boolean) => void>();

function take(next: boolean): void {
  if (next === muted) return;
  muted = next;
  for (const listener of [...listeners]) listener(muted);
}

export const isVoiceMuted = (): boolean => muted;

/** Stores the mute ("1" or "0") and tells every subscriber when it changed; gives the new value. */
export function setVoiceMuted(value: boolean | ((current: boolean) => boolean)): boolean {
  const next = typeof value === "function" ? value(muted) : value;
  writeStorage(VOICE_MUTED_KEY, next ? "1" : "0");
  take(next);
  return muted;
}

/** Flips the mute and gives the new value. */
export const toggleVoiceMuted = (): boolean => setVoiceMuted((current) => !current);

export function subscribeVoiceMuted(listener: (muted: boolean) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

if (typeof window !== "undefined") {
  window.addEventListener("storage", (event) => {
    // A key of null means another window cleared the whole storage: the mute is gone with it.
    if (event.key === VOICE_MUTED_KEY) take(parse(event.newValue));
    else if (event.key === null) take(false);
  });
}
