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

// The onboarding area's pieces that stand on their own: the smart-home set-up (full screen after
// sign-in, and the ritual's IOT step) and the ritual's learning steps.
export { IotSetupWizard } from "./iot/IotSetupWizard";
export type { IotSetupWizardProps } from "./iot/IotSetupWizard";
export { RitualIotStep } from "./iot/RitualIotStep";
export type { RitualIotStepProps } from "./iot/RitualIotStep";
export { useIotSetup } from "./iot/useIotSetup";
// The ritual's learning steps, their controllers (kept by the ritual where a reading outlives its
// step) and the registration's curation.
export { IdentityStep } from "./learning/IdentityStep";
export type { IdentityStepProps } from "./learning/IdentityStep";
export { IdentityReadingView } from "./learning/IdentityReadingView";
export type { IdentityReadingViewProps } from "./learning/IdentityReadingView";
export { WebsiteStep } from "./learning/WebsiteStep";
export type { WebsiteStepProps } from "./learning/WebsiteStep";
export {
  curatedFacts,
  curatedProfile,
  curateIdentity,
  curateWebsite,
  locationPrefill,
  MailLearning,
  openConsent,
  siteUrl,
  WebsiteLearning,
  type Fact,
  type Glimpse,
  type InboxRow,
  type LearningHooks,
  type MailState,
  type OrbState,
  type WebsiteProfile,
  type WebsiteState,
} from "./learning/learning";
