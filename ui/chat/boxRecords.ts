// The box's conversation and message records turned into the chat's own shapes. Records come
// from outside, so each field is checked; a record without what it needs is skipped.
import { clockStamp } from "./ids";
import { readMarkers, withoutMarkers } from "./markers";
import type { ChatMessage, ConversationSummary } from "./types";

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const time = (value: unknown): number | null => {
  if (typeof value !== "string" && typeof value !== "number") return null;
  const ms = new Date(value).getTime();
  return Number.isNaN(ms) ? null : ms;
};

export function conversationFromBox(raw: unknown): ConversationSummary | null {
  if (!isObject(raw) || typeof raw.id !== "string" || raw.id === "") return null;
  return {
    id: raw.id,
    title: typeof raw.title === "string" && raw.title !== "" ? raw.title : "Conversación",
    messages: [],
    savedAt: time(raw.updated_at) ?? time(raw.created_at) ?? 0,
    kind: raw.kind === "briefing" ? "briefing" : "normal",
  };
}

export function messageFromBox(raw: unknown): ChatMessage | null {
  if (!isObject(raw)) return null;
  const { id, role, content } = raw;
  if (typeof id !== "number" && typeof id !== "string") return null;
  if (role !== "user" && role !== "assistant") return null;
  if (typeof content !== "string") return null;
  const created = time(raw.created_at);
  const message: ChatMessage = {
    ...readMarkers(content),
    id: String(id),
    role,
    timestamp: created === null ? "" : clockStamp(new Date(created)),
  };
  return message;
}

export const messagesFromBox = (list: readonly unknown[]): ChatMessage[] =>
  list.map(messageFromBox).filter((m): m is ChatMessage => m !== null);

const TITLE_LENGTH = 50;
export const UNTITLED = "Nueva conversación";

/** A new conversation's title: its first user message's first 50 characters. */
export function titleFromMessages(list: readonly ChatMessage[]): string {
  const first = list.find((m) => m.role === "user");
  const text = first ? withoutMarkers(first.content).trim() : "";
  return text === "" ? UNTITLED : Array.from(text).slice(0, TITLE_LENGTH).join("");
}

/** Newest first; entries saved at the same moment keep their order. */
export const newestFirst = (list: readonly ConversationSummary[]): ConversationSummary[] =>
  [...list].sort((a, b) => b.savedAt - a.savedAt);
