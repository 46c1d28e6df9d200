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
export { readMarkers, withAttachmentMarker, withFileMarkers, withoutMarkers } from "./markers";
export { isLocalOnly } from "./chatRequest";
export { CONNECTION_ERROR_TEXT, REST_TEXT } from "./failures";
export { undoItemChange } from "./chatApi";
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
export { useConversations, useSaveBeforeLogout, VOICE_TURN_SAVED_EVENT } from "./useConversations";
export type { SaveBeforeLogout, UseConversations } from "./useConversations";
export type { OlderPage } from "./conversationStore";
