// The shapes the chat shares with the pages and the studio that plug into it.

/** A file of the user's cloud as the box reports it. */
export interface ChatFileRef {
  name: string;
  /** With the dot, as ".md". */
  ext: string;
  /** In bytes. */
  size: number;
  rel_path: string;
  /** A path under the box's API root. */
  download_url?: string;
  subfolder?: string;
}

/** An attachment chip of a user message, as it is shown and kept in the message's marker. */
export interface ChatAttachmentChip {
  name: string;
  /** "image" or "document" for attachments made here; whatever the box kept for older ones. */
  type: string;
  /** Base64 thumbnail. */
  thumb?: string;
}

/** An attachment handed to `sendMessage`: the chip plus what goes to the box with the request. */
export interface ChatAttachment extends ChatAttachmentChip {
  /** Base64 of an image attachment. */
  base64?: string;
  /** Base64 page images of a document attachment. */
  pages?: string[];
  /** The text of a document attachment. */
  text?: string;
}

/** Token counts of one answer. */
export interface ChatUsage {
  eval_count?: number;
  /** In nanoseconds. */
  eval_duration?: number;
}

/**
 * Local marks of a bubble the box did not write. A rest-phase bubble carries `rem`, the
 * connection-error bubble `error`; neither is ever saved nor sent back as history.
 */
export interface ChatMessageMeta {
  rem?: boolean;
  reason?: string;
  remainingSeconds?: number;
  error?: boolean;
}

export type ChatRole = "user" | "assistant";

/** One bubble of the conversation. */
export interface ChatMessage {
  /** A local random id in base 36, or the box's numeric message id as text. */
  id: string;
  role: ChatRole;
  /** For the assistant it may hold the reasoning in the think form. */
  content: string;
  /** Local "HH:MM". */
  timestamp: string;
  attachments?: ChatAttachmentChip[];
  createdFiles?: ChatFileRef[];
  attachedFiles?: ChatFileRef[];
  usage?: ChatUsage;
  meta?: ChatMessageMeta;
}

/** The open document lent to a request: its path and the editor's current text. */
export interface ActiveDocument {
  rel_path: string;
  content: string;
}

/** A document the assistant changed during an answer. */
export interface DocumentUpdate {
  rel_path: string;
  content: string;
}

/** One entry of the conversation list. */
export interface ConversationSummary {
  /** A UUID from the box, or a local id for a conversation not yet on the box. */
  id: string;
  title: string;
  /** The local copy, possibly empty. */
  messages: ChatMessage[];
  /** Milliseconds since the epoch. */
  savedAt: number;
  kind: "briefing" | "normal";
}
