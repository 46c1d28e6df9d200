// The voice settings of both designs: the classic panel "Voz y TTS" and the v3 voice page, loaded
// with the settings.
export { VoicePanel } from "./classic/VoicePanel";
export { V3VoiceSection } from "./v3/V3VoiceSection";
