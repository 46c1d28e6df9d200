// Speech output: the speech queue, the box's silent mode, the device's voice mute, the chimes and
// the REM notice.
export { useTtsQueue, DEFAULT_SYNTHESIZE_PATH } from "./useTtsQueue";
export type { TtsQueue, TtsQueueOptions } from "./useTtsQueue";
export { SpeechQueue, pageObjectUrls } from "./speechQueue";
export type { Fetcher, ObjectUrls, SpeechQueueOptions, SpeechQueueState } from "./speechQueue";
export { createPageAudioOutput, levelFromBins, playInElement, playUrl } from "./audioOutput";
export type { AudioOutput, ClipEnd, PlayingClip } from "./audioOutput";
export {
  cleanSpeechText,
  groupSentences,
  MAX_CHUNK_CHARS,
  speechChunks,
  splitSentences,
} from "./speechText";
export { useSilentMode } from "./useSilentMode";
export type { SilentMode } from "./useSilentMode";
export { sharedSilentMode, SilentModeStore } from "./silentModeStore";
export type {
  SilentModeSnapshot,
  SilentModeStoreOptions,
  SilentModeTimers,
} from "./silentModeStore";
export { createSilentModeApi } from "./silentModeApi";
export type { SilentChange, SilentModeApi } from "./silentModeApi";
export { SILENCE_DURATIONS, SILENT_OFF } from "./silentMode";
export type { SilenceDuration, SilentModeState } from "./silentMode";
export {
  isVoiceMuted,
  setVoiceMuted,
  subscribeVoiceMuted,
  toggleVoiceMuted,
  VOICE_MUTED_KEY,
} from "./voiceMute";
export { useVoiceMuted } from "./useVoiceMuted";
export { VoiceMuteSwitch } from "./VoiceMuteSwitch";
export type { VoiceMuteSwitchProps } from "./VoiceMuteSwitch";
export { END_CHIME, playChime, playEndChime, playStartChime, START_CHIME } from "./chimes";
export type { Chime } from "./chimes";
export { createRemNotice, initRemNotice, playRemNotice, REM_FALLBACK_TEXT } from "./remNotice";
export type { RemNotice, RemNoticeDeps } from "./remNotice";
export { SpeechQueueKeeper } from "./SpeechQueueKeeper";
// The engine's shape as the screens read it, an idle stand-in until the engine runs, the voice
// busy registry, and a scripted engine for tests.
export { IDLE_VOICE_STATE, idleVoice, useVoice, VoiceContext } from "./voiceEngine";
export type {
  ConversationEndReason,
  LinkCard,
  Voice,
  VoiceAttachment,
  VoiceConversationEntry,
  VoiceEngineOperations,
  VoiceEngineState,
  VoiceState,
  WakeMethod,
} from "./voiceEngine";
export { VoiceBusyProvider, useVoiceBusySource, useVoiceBusyState } from "./VoiceBusyProvider";
export type { VoiceBusyProviderProps } from "./VoiceBusyProvider";
export { voiceBusyState } from "./voiceBusy";
export type { VoiceBusyEngine, VoiceBusySource, VoiceBusyState } from "./voiceBusy";
export { createScriptedVoice, ScriptedVoiceProvider } from "./testing/scriptedVoice";
export type { ScriptedCall, ScriptedVoice } from "./testing/scriptedVoice";
