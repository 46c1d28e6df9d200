// Which of the two designs the main window shows. The choice is read each time a component asks, so
// a change of the stored key shows on the next render of whatever reads it.
import { readStorage, writeStorage } from "../platform";

export const V3_DESIGN_KEY = "ui_v3";

/** True for the v3 design: only the stored text "1"; anything else, or no storage, is classic. */
export function isV3Design(): boolean {
  return readStorage(V3_DESIGN_KEY) === "1";
}

/**
 * No screen offers the design switch, so a build made to try the v3 design carries the setting
 * "1" and stores the key once, when it is absent: a choice already stored is never overwritten.
 */
export function seedDesignFromBuild(setting: string | undefined): void {
  if (setting !== "1" || readStorage(V3_DESIGN_KEY) !== null) return;
  writeStorage(V3_DESIGN_KEY, "1");
}
