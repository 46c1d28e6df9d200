// The onboarding area's pieces that stand on their own: the smart-home set-up (full screen after
// sign-in, and the ritual's IOT step) and the ritual's learning steps.
export { IotSetupWizard } from "./iot/IotSetupWizard";
export type { IotSetupWizardProps } from "./iot/IotSetupWizard";
export { RitualIotStep } from "./iot/RitualIotStep";
export type { RitualIotStepProps } from "./iot/RitualIotStep";
export { useIotSetup } from "./iot/useIotSetup";
