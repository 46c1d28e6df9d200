// The settings' switches kept on this computer: notification sound and voice, and the chat's tokens
// per second. Only the texts "true" and "false" count; anything else is the switch's default.
import { readStorage, writeStorage } from "../platform";

export const LOCAL_SWITCHES = {
  notif_sound: true,
  notif_voice: true,
  ai_show_tokens_per_sec: false,
} as const;

export type LocalSwitch = keyof typeof LOCAL_SWITCHES;

export function readLocalSwitch(key: LocalSwitch): boolean {
  const stored = readStorage(key);
  if (stored === "true") return true;
  if (stored === "false") return false;
  return LOCAL_SWITCHES[key];
}

export function writeLocalSwitch(key: LocalSwitch, on: boolean): void {
  writeStorage(key, on ? "true" : "false");
}
