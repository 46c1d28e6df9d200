import { useSyncExternalStore } from "react";
import { isVoiceMuted, subscribeVoiceMuted } from "./voiceMute";

/** The voice mute as component state, kept current across this page and the other windows. */
export function useVoiceMuted(): boolean {
  return useSyncExternalStore(subscribeVoiceMuted, isVoiceMuted);
}
