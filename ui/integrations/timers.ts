// The window's timers, which the pages' polls use unless a test hands in its own.
import type { FlowTimers } from "./linkFlow";

export const windowTimers: FlowTimers = {
  setTimeout: (callback, ms) => window.setTimeout(callback, ms),
  clearTimeout: (handle) => window.clearTimeout(handle as number),
};
