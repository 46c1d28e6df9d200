// Speech output: the speech queue, the box's silent mode, the device's voice mute, the chimes and
// the REM notice.
export { useTtsQueue, DEFAULT_SYNTHESIZE_PATH } from "./useTtsQueue";
export type { TtsQueue, TtsQueueOptions } from "./useTtsQueue";
export { SpeechQueue, pageObjectUrls } from "./speechQueue";
export type { Fetcher, ObjectUrls, SpeechQueueOptions, SpeechQueueState } from "./speechQueue";
export { createPageAudioOutput, levelFromBins, playInElement, playUrl } from "./audioOutput";
// A voice's sample played in the settings of both designs, one at a time.
export { fetchSample, useSamplePlayer, type SampleAnswer } from "./settings/useSamplePlayer";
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
export {
  VoiceBusyProvider,
  useReportVoiceEngine,
  useVoiceBusySource,
  useVoiceBusyState,
} from "./VoiceBusyProvider";
export type { VoiceBusyProviderProps } from "./VoiceBusyProvider";
export { voiceBusyState } from "./voiceBusy";
export type { VoiceBusyEngine, VoiceBusySource, VoiceBusyState } from "./voiceBusy";
export {
  createScriptedVoice,
  ScriptedVoiceProvider,
  useScriptedVoice,
} from "./testing/scriptedVoice";
export type { ScriptedCall, ScriptedVoice } from "./testing/scriptedVoice";
// The engine itself, its provider for the main window and the box's transcription.
export { VoiceProvider, VOICE_ANNOUNCE_EVENT } from "./VoiceProvider";
export type { VoiceProviderProps } from "./VoiceProvider";
export {
  DEFAULT_CHAT_PATH,
  DEFAULT_TRANSCRIBE_PATH,
  useVoiceEngine,
} from "./engine/useVoiceEngine";
export type { VoiceEngineHandle, VoiceEngineOptions } from "./engine/useVoiceEngine";
export { REM_BLOCKED_EVENT, VOICE_TURN_SAVED_EVENT, VoiceEngine } from "./engine/engine";
export type { EngineStage, Microphone, StageRoute, VoiceEnginePort } from "./engine/port";
export { pageIsland } from "./engine/island";
export type { IslandCaptions, IslandLink, IslandState } from "./engine/island";
export {
  dictationUpload,
  engineRecorderType,
  recordingType,
  recordingUpload,
  RECORDING_TYPES,
  transcribeRecording,
} from "./transcription";
export type { TranscribeRequest, TranscriptionResult } from "./transcription";
// The one recorder of every voice path, with its PCM fallback.
export { startRecording } from "./recording";
export type { Recording } from "./recording";
// Global dictation into whatever program has the focus, armed by the desktop agent.
export { armDictationToggle, DICTATION_TOGGLE_EVENT } from "./dictation/pageDictation";
// The classic chat's voice note and voice conversation.
export { ChatVoiceConversation, ChatVoiceNote } from "./classic/chatVoiceMounts";
export type { ChatVoiceMountProps } from "./classic/chatVoiceMounts";
export { VoiceNoteButton } from "./classic/VoiceNoteButton";
export type { VoiceNoteButtonProps } from "./classic/VoiceNoteButton";
export { VoiceConversationOverlay } from "./classic/VoiceConversationOverlay";
export type { VoiceConversationOverlayProps } from "./classic/VoiceConversationOverlay";
// The box's speech engines and Kokoro's fixed voices, with their language labels and gender marks.
export {
  ENGINE_LABELS,
  GENDER_MARKS,
  KOKORO_VOICES,
  languageLabel,
  phaseText,
  sampleOf,
  VOICE_SAMPLES,
} from "./voiceCatalogue";
export type { PhaseWording, TtsEngine, TtsVoice, VoiceGender } from "./voiceCatalogue";
