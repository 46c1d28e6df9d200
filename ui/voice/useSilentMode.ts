import { useMemo, useSyncExternalStore } from "react";
import type { SilenceDuration } from "./silentMode";
import { sharedSilentMode, type SilentModeSnapshot, type SilentModeStore } from "./silentModeStore";

export interface SilentMode extends SilentModeSnapshot {
  /** Silences the box; true when the box took it. */
  engage(duration: SilenceDuration): Promise<boolean>;
  /** Ends the silence; true when the box took it. */
  disengage(): Promise<boolean>;
  /** Asks the box for its state now. */
  refresh(): Promise<void>;
}

/**
 * The box's silent mode as every screen of the page reads it: one state, asked at the first
 * reader's mount and every 30 s, counted down locally once a second; a change made through any
 * reader shows in all of them at once.
 */
export function useSilentMode(store: SilentModeStore = sharedSilentMode()): SilentMode {
  const snapshot = useSyncExternalStore(store.subscribe, store.getState);
  return useMemo(
    () => ({
      ...snapshot,
      engage: store.engage,
      disengage: store.disengage,
      refresh: store.refresh,
    }),
    [snapshot, store],
  );
}
