// The first run: the spoken ritual that registers a new box, and the request counter it shows.
// The counter is installed before the first render, so this entry stays light: the ritual, its
// learning and smart-home steps and the set-up wizard load only when a screen asks for them.
import { lazy } from "react";

export const FirstRunRitual = lazy(() =>
  import("./ritual/FirstRunRitual").then((ritual) => ({ default: ritual.FirstRunRitual })),
);
export type { FirstRunRitualProps } from "./ritual/FirstRunRitual";
export type { PluggedStep, RitualStepProps, RitualSteps } from "./ritual/seam";
export { installCloudRequestCounter } from "./ritual/cloudCounter";
export { CERTIFICATE_KEY } from "./ritual/certificate";

/** The ritual's IDENTITY, BIZ_WEBSITE and IOT steps (`useRitualSteps`, one set per ritual). */
export const loadRitualSteps = () => import("./ritualSteps");
export type { RitualStepSet } from "./ritualSteps";

// The smart-home set-up as a full screen, after sign-in while it is pending.
export const IotSetupWizard = lazy(() =>
  import("./iot/IotSetupWizard").then((wizard) => ({ default: wizard.IotSetupWizard })),
);
export type { IotSetupWizardProps } from "./iot/IotSetupWizard";
export type { RitualIotStepProps } from "./iot/RitualIotStep";
export type { IdentityStepProps } from "./learning/IdentityStep";
export type { IdentityReadingViewProps } from "./learning/IdentityReadingView";
export type { WebsiteStepProps } from "./learning/WebsiteStep";
export type {
  Fact,
  Glimpse,
  InboxRow,
  LearningHooks,
  MailState,
  OrbState,
  WebsiteProfile,
  WebsiteState,
} from "./learning/learning";
