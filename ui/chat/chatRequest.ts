// What one chat request carries: the history the box sees and the request body, keys in the order
// the box reads them and absent values left out.
import { withoutMarkers } from "./markers";
import type { ActiveDocument, ChatAttachment, ChatMessage } from "./types";

/** A bubble the box did not write: the rest notice or the connection error. */
export const isLocalOnly = (message: ChatMessage): boolean =>
  Boolean(message.meta?.rem || message.meta?.error);

const isEmptyAnswer = (message: ChatMessage): boolean =>
  message.role === "assistant" &&
  message.content === "" &&
  !message.createdFiles?.length &&
  !message.attachedFiles?.length;

/**
 * The messages that belong to the conversation itself: local bubbles left out, and an answer that
 * has not begun at the end too, so it is saved once it holds something.
 */
export function storableMessages(list: readonly ChatMessage[]): ChatMessage[] {
  const kept = list.filter((message) => !isLocalOnly(message));
  const last = kept[kept.length - 1];
  return last && isEmptyAnswer(last) ? kept.slice(0, -1) : kept;
}

export interface HistoryEntry {
  role: ChatMessage["role"];
  content: string;
}

/** The history as the box gets it back: reasoning kept in the think form, every marker removed. */
export const historyForBox = (list: readonly ChatMessage[]): HistoryEntry[] =>
  storableMessages(list).map(({ role, content }) => ({ role, content: withoutMarkers(content) }));

export interface ChatRequestInput {
  text: string;
  /** The conversation before this message. */
  history: readonly ChatMessage[];
  incognito: boolean;
  voice?: string | null;
  taskId?: string | number | null;
  webSearch?: boolean;
  think?: boolean;
  attachments?: readonly ChatAttachment[] | null;
  activeDocument?: ActiveDocument | null;
  now: Date;
  timeZone: string;
}

export interface ChatRequestBody {
  message: string;
  messages: HistoryEntry[];
  incognito: boolean;
  voice?: string;
  task_id?: string | number;
  web_search: boolean;
  think: boolean;
  client_time: string;
  client_timezone: string;
  images?: string[];
  files_context?: string;
  active_document?: ActiveDocument;
}

const isImage = (a: ChatAttachment) => a.type === "image" || a.type.startsWith("image/");

/** The request body; its keys are added in the order the box reads them. */
export function buildChatRequest(input: ChatRequestInput): ChatRequestBody {
  const body: Record<string, unknown> = {
    message: input.text,
    messages: [...historyForBox(input.history), { role: "user", content: input.text }],
    incognito: input.incognito,
  };
  if (input.voice) body.voice = input.voice;
  if (input.taskId !== undefined && input.taskId !== null && input.taskId !== "") {
    body.task_id = input.taskId;
  }
  body.web_search = input.webSearch ?? false;
  body.think = input.think ?? true;
  body.client_time = input.now.toISOString();
  body.client_timezone = input.timeZone;
  const attachments = input.attachments ?? [];
  const images = attachments.flatMap((a) =>
    isImage(a) ? (a.base64 ? [a.base64] : []) : (a.pages ?? []),
  );
  if (images.length) body.images = images;
  const texts = attachments
    .filter((a) => !isImage(a) && typeof a.text === "string" && a.text !== "")
    .map((a) => a.text as string);
  if (texts.length) body.files_context = texts.join("\n\n");
  if (input.activeDocument) {
    const { rel_path, content } = input.activeDocument;
    body.active_document = { rel_path, content };
  }
  return body as unknown as ChatRequestBody;
}
