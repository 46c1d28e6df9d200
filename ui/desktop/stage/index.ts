// The stage host of the main window and what it decides by.
export * from "./host";
export * from "./phrases";
export * from "./view";
export { DESKTOP_STAGE } from "./engineStage";
export type { VoiceStage, VoiceStageRoute } from "./engineStage";
