// What the home's tests hand the page when the test is not about them.
import { initialNceState, type NceStatus } from "../../notifications";
import type { SilentMode } from "../../../voice";

export const idleNce: NceStatus = { ...initialNceState, stop: async () => undefined };

export const silentOff: SilentMode = {
  engaged: false,
  until: null,
  seconds_left: 0,
  loading: false,
  engage: async () => true,
  disengage: async () => true,
  refresh: async () => undefined,
};
