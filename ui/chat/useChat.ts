// The chat hook: sends one message, turns the streamed answer into the assistant's message, and
// keeps the ghost (incognito) mode with its inactivity timer. Parsing, the request and the
// bubbles are plain functions; this file only wires them to React state and the box.
import { useCallback, useEffect, useRef, useState, type SetStateAction } from "react";
import { readLines } from "../shell/kiosk";
import { readActiveChatId } from "./activeChat";
import { applyToAnswer, emptyAnswer, parseStreamLine, withAnswer } from "./answerStream";
import { createConversationsApi, postChatStream } from "./chatApi";
import { buildChatRequest } from "./chatRequest";
import { errorBubble, restBubble } from "./failures";
import { clockStamp, isUuid, newMessageId } from "./ids";
import { withAttachmentMarker } from "./markers";
import { onNextFrame } from "./nextFrame";
import type {
  ActiveDocument,
  ChatAttachment,
  ChatAttachmentChip,
  ChatMessage,
  DocumentUpdate,
} from "./types";
import { tell } from "../shell/asks";

export const GHOST_IDLE_MS = 15 * 60_000;
export const GHOST_CLOSED_TEXT = "👻 Chat fantasma cerrado por inactividad (15m).";

export interface UseChatOptions {
  /** Gets the whole message list after each finished answer (never in ghost mode). */
  onMessageStore?: (messages: ChatMessage[]) => void;
  /** Gets each document the assistant changed. */
  onDocumentUpdated?: (update: DocumentUpdate) => void;
}

export interface LoadingStatus {
  text: string;
  icon?: string;
}

export interface ItemChange {
  op: string;
  item: Record<string, unknown>;
  ts: number;
}

export interface LastAssistantMessage {
  content: string;
  ts: number;
}

export type SendMessage = (
  text: string,
  voice?: string | null,
  onAudio?: ((chunk: string) => void) | null,
  taskId?: string | number | null,
  webSearch?: boolean,
  think?: boolean,
  attachments?: readonly ChatAttachment[] | null,
  activeDocument?: ActiveDocument | null,
) => Promise<void>;

export interface UseChat {
  messages: ChatMessage[];
  setMessages(next: SetStateAction<ChatMessage[]>): void;
  isLoading: boolean;
  loadingStatus: LoadingStatus | null;
  lastAssistantMsg: LastAssistantMessage | null;
  memorySaved: string | null;
  itemChanged: ItemChange | null;
  setItemChanged(next: SetStateAction<ItemChange | null>): void;
  sendMessage: SendMessage;
  stop(): void;
  isGhostMode: boolean;
  toggleGhostMode(): void;
  setIsGhostMode(on: boolean): void;
}

const chips = (attachments: readonly ChatAttachment[]): ChatAttachmentChip[] =>
  attachments.map(({ name, type, thumb }) =>
    thumb === undefined ? { name, type } : { name, type, thumb },
  );

const isUnanswered = (m: ChatMessage) =>
  m.content === "" && !m.createdFiles?.length && !m.attachedFiles?.length;

const api = createConversationsApi();

export function useChat(options: UseChatOptions = {}): UseChat {
  const [messages, setMessagesState] = useState<ChatMessage[]>([]);
  // Every change goes through this ref first, so a fast stream never writes over a newer list
  // and the finished answer is handed on with everything that arrived.
  const messagesRef = useRef<ChatMessage[]>(messages);
  const setMessages = useCallback((next: SetStateAction<ChatMessage[]>) => {
    const value = typeof next === "function" ? next(messagesRef.current) : next;
    messagesRef.current = value;
    setMessagesState(value);
  }, []);

  const [isLoading, setIsLoading] = useState(false);
  const [loadingStatus, setLoadingStatus] = useState<LoadingStatus | null>(null);
  const [lastAssistantMsg, setLastAssistantMsg] = useState<LastAssistantMessage | null>(null);
  const [memorySaved, setMemorySaved] = useState<string | null>(null);
  const [itemChanged, setItemChanged] = useState<ItemChange | null>(null);
  const [isGhostMode, setGhostState] = useState(false);

  const optionsRef = useRef(options);
  optionsRef.current = options;
  const controllerRef = useRef<AbortController | null>(null);
  const ghostRef = useRef(false);
  const ghostTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const stopGhostTimer = useCallback(() => {
    if (ghostTimer.current !== null) clearTimeout(ghostTimer.current);
    ghostTimer.current = null;
  }, []);

  const startGhostTimer = useCallback(() => {
    stopGhostTimer();
    ghostTimer.current = setTimeout(() => {
      ghostTimer.current = null;
      ghostRef.current = false;
      setGhostState(false);
      setMessages([]);
      void tell(GHOST_CLOSED_TEXT);
    }, GHOST_IDLE_MS);
  }, [setMessages, stopGhostTimer]);

  const setIsGhostMode = useCallback(
    (on: boolean) => {
      ghostRef.current = on;
      setGhostState(on);
      if (on) startGhostTimer();
      else stopGhostTimer();
    },
    [startGhostTimer, stopGhostTimer],
  );

  const toggleGhostMode = useCallback(() => {
    const on = !ghostRef.current;
    setMessages([]);
    setIsGhostMode(on);
    const id = readActiveChatId();
    // The box only hears about it; the mode holds here whatever it answers.
    if (isUuid(id)) void api.setIncognito(id, on);
  }, [setIsGhostMode, setMessages]);

  useEffect(
    () => () => {
      controllerRef.current?.abort();
      stopGhostTimer();
    },
    [stopGhostTimer],
  );

  const stop = useCallback(() => controllerRef.current?.abort(), []);

  const sendMessage = useCallback<SendMessage>(
    async (text, voice, onAudio, taskId, webSearch = false, think = true, attachments, doc) => {
      if (text.trim() === "" || isLoading) return;
      // A ghost message's answer stays unsaved even when ghost mode ends while it streams.
      const ghostAtSend = ghostRef.current;
      if (ghostAtSend) startGhostTimer();
      setMemorySaved(null);
      const stamp = clockStamp();
      const history = messagesRef.current;
      const user: ChatMessage = {
        id: newMessageId(),
        role: "user",
        content: withAttachmentMarker(text, attachments ? chips(attachments) : undefined),
        timestamp: stamp,
      };
      if (attachments?.length) user.attachments = chips(attachments);
      const placeholder: ChatMessage = {
        id: newMessageId(),
        role: "assistant",
        content: "",
        timestamp: stamp,
      };
      setMessages((list) => [...list, user, placeholder]);
      setIsLoading(true);

      const body = buildChatRequest({
        text,
        history,
        incognito: ghostRef.current,
        voice,
        taskId,
        webSearch,
        think,
        attachments,
        activeDocument: doc,
        now: new Date(),
        timeZone: Intl.DateTimeFormat().resolvedOptions().timeZone,
      });
      controllerRef.current?.abort();
      const controller = new AbortController();
      controllerRef.current = controller;

      const mapAnswer = (change: (m: ChatMessage) => ChatMessage | null) =>
        setMessages((list) =>
          list.flatMap((m) => {
            if (m.id !== placeholder.id) return [m];
            const next = change(m);
            return next ? [next] : [];
          }),
        );
      // One answer state per request; the message is rewritten at most once per frame, however
      // many chunks arrive within it, so a fast stream costs one commit a frame.
      let answer = emptyAnswer();
      let dirty = false;
      let statusShown = false;
      let cancelFrame: (() => void) | null = null;
      const flush = () => {
        cancelFrame?.();
        cancelFrame = null;
        if (!dirty) return;
        dirty = false;
        const current = answer;
        mapAnswer((m) => withAnswer(m, current));
      };
      const onLine = (line: string) => {
        const event = parseStreamLine(line);
        if (!event) return;
        switch (event.type) {
          case "status":
            statusShown = true;
            setLoadingStatus(
              event.icon === undefined
                ? { text: event.text }
                : { text: event.text, icon: event.icon },
            );
            return;
          case "document_updated":
            optionsRef.current.onDocumentUpdated?.(event.update);
            return;
          case "memory_saved":
            setMemorySaved(event.content);
            return;
          case "item_changed":
            setItemChanged({ op: event.op, item: event.item, ts: Date.now() });
            return;
          case "audio":
            onAudio?.(event.content);
            return;
          case "diagnostic":
            return;
          case "thinking":
          case "text":
            if (statusShown) setLoadingStatus(null);
            statusShown = false;
            break;
          case "file_created":
          case "file_attached":
          case "usage":
            break;
          default: {
            const unknown: never = event;
            return unknown;
          }
        }
        const next = applyToAnswer(answer, event);
        if (!next) return;
        answer = next;
        if (!dirty) {
          dirty = true;
          cancelFrame = onNextFrame(flush);
        }
      };

      try {
        const response = await postChatStream(body, controller.signal);
        if (response.status === 423) {
          const notice: unknown = await response.json().catch(() => null);
          mapAnswer((m) => restBubble(notice, m));
          return;
        }
        if (!response.ok) throw new Error(response.statusText || `HTTP ${response.status}`);
        if (!response.body) throw new Error("No response body");
        const end = await readLines(response.body, onLine, controller.signal);
        flush();
        // Stopped or left as the stream ended: what is on screen may already be another
        // conversation's, so nothing is stored.
        if (end === "abort" || controller.signal.aborted) {
          throw new DOMException("stopped", "AbortError");
        }
        setLoadingStatus(null);
        const finished = messagesRef.current.find((m) => m.id === placeholder.id);
        setLastAssistantMsg({ content: finished?.content ?? "", ts: Date.now() });
        if (ghostRef.current) startGhostTimer();
        else if (!ghostAtSend) optionsRef.current.onMessageStore?.(messagesRef.current);
      } catch {
        flush();
        mapAnswer((m) => (isUnanswered(m) ? null : m));
        if (!controller.signal.aborted) {
          setMessages((list) => [...list, errorBubble(clockStamp())]);
        }
      } finally {
        // A request that a newer one replaced leaves the newer one's state alone.
        if (controllerRef.current === controller) {
          controllerRef.current = null;
          setIsLoading(false);
          setLoadingStatus(null);
        }
      }
    },
    [isLoading, setMessages, startGhostTimer],
  );

  return {
    messages,
    setMessages,
    isLoading,
    loadingStatus,
    lastAssistantMsg,
    memorySaved,
    itemChanged,
    setItemChanged,
    sendMessage,
    stop,
    isGhostMode,
    toggleGhostMode,
    setIsGhostMode,
  };
}
