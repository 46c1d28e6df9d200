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
