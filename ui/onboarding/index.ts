// The first run: the spoken ritual that registers a new box, and the request counter it shows.
// The counter is installed before the first render, so this entry stays light: the ritual's own
// code loads only when a box that is not set up asks for it.
import { lazy } from "react";

export const FirstRunRitual = lazy(() =>
  import("./ritual/FirstRunRitual").then((ritual) => ({ default: ritual.FirstRunRitual })),
);
export type { FirstRunRitualProps } from "./ritual/FirstRunRitual";
export type { PluggedStep, RitualStepProps, RitualSteps } from "./ritual/seam";
export { installCloudRequestCounter } from "./ritual/cloudCounter";
export { CERTIFICATE_KEY } from "./ritual/certificate";
