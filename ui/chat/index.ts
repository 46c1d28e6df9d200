export type { ChatFileRef } from "./types";
export type {
  ActiveDocument,
  ChatAttachment,
  ChatAttachmentChip,
  ChatMessage,
  ChatMessageMeta,
  ChatRole,
  ChatUsage,
  ConversationSummary,
  DocumentUpdate,
} from "./types";
export { splitThinkForm, thinkForm } from "./thinkForm";
export type { ThinkSplit } from "./thinkForm";
export {
  asFileRef,
  readMarkers,
  withAttachmentMarker,
  withFileMarkers,
  withoutMarkers,
} from "./markers";
export { isLocalOnly } from "./chatRequest";
export { CONNECTION_ERROR_TEXT, REST_TEXT } from "./failures";
export { undoItemChange } from "./chatApi";
export { ensureItemsSession, ITEMS_SESSION_KEY } from "./pages/itemsSession";
export { chatFileUrl } from "./fileUrl";
export { ACTIVE_CHAT_KEY } from "./activeChat";
export { GHOST_CLOSED_TEXT, GHOST_IDLE_MS, useChat } from "./useChat";
export type {
  ItemChange,
  LastAssistantMessage,
  LoadingStatus,
  SendMessage,
  UseChat,
  UseChatOptions,
} from "./useChat";
export { useConversations, useSaveBeforeLogout } from "./useConversations";
export type { SaveBeforeLogout, UseConversations } from "./useConversations";
export type { OlderPage } from "./conversationStore";
export { useDocumentStudio } from "./studio/useDocumentStudio";
export type {
  DocumentStudio,
  DocumentStudioOptions,
  StudioViewMode,
} from "./studio/useDocumentStudio";
export { isStudioDocument } from "./studio/studioText";
export { StudioPanel } from "./studio/StudioPanel";
export { StudioSplitView } from "./studio/StudioSplitView";
export { V3StudioPanel } from "./studio/V3StudioPanel";
export type { V3StudioPanelProps } from "./studio/V3StudioPanel";
export type { DocumentVersion } from "./common/userFiles";
export { downloadAddress, fetchBytes } from "./common/userFiles";
export { saveBlob } from "./common/saveBlob";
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
export { ClassicChatPage } from "./pages/ClassicChatPage";
export type {
  ChatVoiceProps,
  ClassicChatMounts,
  ClassicChatPageProps,
} from "./pages/ClassicChatPage";
export { TEXT_CHAT_LABEL, TEXT_CHAT_SOURCE, useChatPage } from "./pages/useChatPage";
export type { ChatPage, ChatPageOptions, ChatStudioLink, SendSettings } from "./pages/useChatPage";
export { classicHeader, createdDocument, taskPrompt, tokensPerSecond } from "./pages/pageRules";
export type { ChatTask } from "./pages/pageRules";
export { V3ChatPage } from "./pages/V3ChatPage";
export type { V3ChatMounts, V3ChatPageProps } from "./pages/V3ChatPage";
export type { CloudUploader, UploadProgress } from "./pages/useUploadRows";
export type { V3NotificationFeed } from "./pages/V3NotificationsButton";
export { ThisComputerDialog } from "./pages/ThisComputerDialog";
export type { ThisComputerDialogProps } from "./pages/ThisComputerDialog";
