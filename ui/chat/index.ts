export type { ChatFileRef } from "./types";
export { useDocumentStudio } from "./studio/useDocumentStudio";
export type {
  DocumentStudio,
  DocumentStudioOptions,
  DocumentUpdate,
  StudioViewMode,
} from "./studio/useDocumentStudio";
export { isStudioDocument } from "./studio/studioText";
export { StudioPanel } from "./studio/StudioPanel";
export { StudioSplitView } from "./studio/StudioSplitView";
export { V3StudioPanel } from "./studio/V3StudioPanel";
export type { V3StudioPanelProps } from "./studio/V3StudioPanel";
export type { DocumentVersion } from "./common/userFiles";
export { copyText } from "./common/copyText";
export { FileCard } from "./cards/FileCard";
export type { FileCardProps } from "./cards/FileCard";
export { SourcesPanel } from "./cards/SourcesPanel";
export { LinkCard } from "./cards/LinkCard";
export type { LinkArtifact } from "./cards/links";
export { AnswerMarkdown } from "./markdown/AnswerMarkdown";
export { VoiceConversation } from "./conversation/VoiceConversation";
export type { VoiceAttachment, VoiceTurn } from "./conversation/VoiceConversation";
export { ClipboardAssistant } from "./clipboard/ClipboardAssistant";
export { classifyClipboard } from "./clipboard/clipboardKinds";
export type { ClipboardKind } from "./clipboard/clipboardKinds";
