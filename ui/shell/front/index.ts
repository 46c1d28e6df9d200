// The kiosk front pages and the helper that turns desktop and picked files into attachments for
// the voice engine (also used by the home screens).
export { ClassicKioskPage, createClassicKioskPage } from "./ClassicKioskPage";
export type { ClassicKioskDeps, ClassicKioskPageProps } from "./ClassicKioskPage";
export { V3KioskPage, createV3KioskPage } from "./V3KioskPage";
export type { KioskWorkspace, V3KioskDeps, V3KioskPageProps } from "./V3KioskPage";
export { v3KioskGreeting } from "./v3KioskRules";
export { QuickToolsSheet, KIOSK_TOOL_CALLS } from "./QuickToolsSheet";
export type { QuickToolCalls, QuickToolsSheetProps } from "./QuickToolsSheet";
export { AttachmentPreview } from "./AttachmentPreview";
export type { AttachmentPreviewProps } from "./AttachmentPreview";
export {
  conversationEndTexts,
  DRAG_ORB_SCALE,
  isOfflineError,
  kioskHint,
  kioskOrbSize,
  retryDelayMs,
  timeOfDayGreeting,
} from "./kioskRules";
export type { KioskHintInput } from "./kioskRules";
export {
  actionQuestion,
  attachDesktopFile,
  CLASSIC_PICKER_ACCEPT,
  classicFileNotice,
  desktopFileKind,
  failureText,
  FALLBACK_IMAGE_MIME,
  fileEnding,
  HOST_FILE_READERS,
  IMAGE_MIME_TYPES,
  imageMimeOf,
  KIOSK_READABLE_ENDINGS,
  kioskReadableFile,
  readDesktopFile,
  readPickedFile,
} from "./desktopFiles";
export type { DesktopFileKind, FileReaders, FileTarget, NewAttachment } from "./desktopFiles";
export {
  findAttachment,
  hasTurns,
  KIOSK_ENGINE_PATHS,
  useKioskVoiceEngine,
  voiceTurns,
} from "./kioskEngine";
export type {
  ClassicKioskMounts,
  KioskEngine,
  KioskEngineOptions,
  UseKioskEngine,
} from "./kioskEngine";
export { KIOSK_ISLAND_BUS, NO_ISLAND, ISLAND_GREETING } from "./useKioskIsland";
export type { IslandGreeting, KioskIsland } from "./useKioskIsland";
export { readDevices, readScenes } from "./quickTools";
export { useWindowSize } from "./useKioskView";
export { FILE_NOTICE_MS, useVoiceStageFiles, VoiceStage, VoiceStageSheets } from "./VoiceStage";
export type { VoiceStageFiles, VoiceStageProps } from "./VoiceStage";
export { VoiceTextBar } from "./VoiceTextBar";
export type { QuickDevice, QuickScene } from "./quickTools";
export { HiddenFilePicker } from "./HiddenFilePicker";
