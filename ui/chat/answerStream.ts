// One streamed answer: each line of the box's newline-delimited JSON parsed into an event, and the
// events that shape the assistant's message folded into one answer state. A line that is not
// JSON, of a kind not known here, or without the content its kind needs, is nothing.
import { asFileRef } from "./markers";
import { thinkForm } from "./thinkForm";
import type { ChatFileRef, ChatMessage, ChatUsage, DocumentUpdate } from "./types";

export type StreamEvent =
  | { type: "status"; text: string; icon?: string }
  | { type: "thinking"; content: string }
  | { type: "text"; content: string }
  | { type: "file_created"; file: ChatFileRef }
  | { type: "file_attached"; file: ChatFileRef }
  | { type: "document_updated"; update: DocumentUpdate }
  | { type: "memory_saved"; content: string }
  | { type: "item_changed"; op: string; item: Record<string, unknown> }
  | { type: "audio"; content: string }
  | { type: "usage"; usage: ChatUsage }
  /** Tool calls and results, timings and the box's own error lines: not shown. */
  | { type: "diagnostic" };

const DIAGNOSTIC = new Set(["tool_call", "tool_result", "timing", "error"]);

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const finite = (value: unknown): value is number =>
  typeof value === "number" && Number.isFinite(value);

export function parseStreamLine(line: string): StreamEvent | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(line);
  } catch {
    return null;
  }
  if (!isObject(parsed) || typeof parsed.type !== "string") return null;
  const { type, content } = parsed;
  const text = typeof content === "string" ? content : null;
  switch (type) {
    case "status":
      if (text === null) return null;
      return typeof parsed.icon === "string" ? { type, text, icon: parsed.icon } : { type, text };
    case "thinking":
    case "text":
    case "memory_saved":
    case "audio":
      return text === null ? null : { type, content: text };
    case "file_created":
    case "file_attached": {
      const file = asFileRef(content);
      return file ? { type, file } : null;
    }
    case "document_updated":
      if (!isObject(content) || typeof content.rel_path !== "string") return null;
      if (typeof content.content !== "string") return null;
      return { type, update: { rel_path: content.rel_path, content: content.content } };
    case "item_changed":
      return {
        type,
        op: typeof parsed.op === "string" ? parsed.op : "item_created",
        item: isObject(content) ? content : {},
      };
    case "usage": {
      const usage: ChatUsage = {};
      if (finite(parsed.eval_count)) usage.eval_count = parsed.eval_count;
      if (finite(parsed.eval_duration)) usage.eval_duration = parsed.eval_duration;
      return Object.keys(usage).length ? { type, usage } : null;
    }
    default:
      return DIAGNOSTIC.has(type) ? { type: "diagnostic" } : null;
  }
}

/** What the stream has given the assistant's message so far. */
export interface AnswerState {
  reasoning: string;
  text: string;
  /** True once answer text has begun, which closes the reasoning. */
  begun: boolean;
  createdFiles: ChatFileRef[];
  attachedFiles: ChatFileRef[];
  usage?: ChatUsage;
}

export const emptyAnswer = (): AnswerState => ({
  reasoning: "",
  text: "",
  begun: false,
  createdFiles: [],
  attachedFiles: [],
});

/** The answer after one event, or null when the event does not change the message. */
export function applyToAnswer(state: AnswerState, event: StreamEvent): AnswerState | null {
  switch (event.type) {
    case "thinking":
      return { ...state, reasoning: state.reasoning + event.content };
    case "text":
      return { ...state, begun: true, text: state.text + event.content };
    case "file_created":
      return { ...state, createdFiles: [...state.createdFiles, event.file] };
    case "file_attached":
      return { ...state, attachedFiles: [...state.attachedFiles, event.file] };
    case "usage":
      return { ...state, usage: event.usage };
    default:
      return null;
  }
}

/** The assistant's message with the answer so far written into it. */
export function withAnswer(message: ChatMessage, state: AnswerState): ChatMessage {
  const next: ChatMessage = {
    ...message,
    content: thinkForm(state.reasoning, state.text, state.begun),
  };
  if (state.createdFiles.length) next.createdFiles = state.createdFiles;
  if (state.attachedFiles.length) next.attachedFiles = state.attachedFiles;
  if (state.usage) next.usage = state.usage;
  return next;
}
