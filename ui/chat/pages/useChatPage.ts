// The page logic both chat designs share, over the engine: sending with the open document and the
// active task, switching and starting conversations, older pages, the busy source "text-chat",
// documents the assistant created, the save before logout and the task chat. The pages keep only
// their layout, texts and the toggles that differ; Ctrl/Cmd+S belongs to the studio panels.
import { useCallback, useEffect, useRef, useState } from "react";
import { readStorage } from "../../platform";
import { useVoiceBusySource, useVoiceBusyState } from "../../voice";
import { PAGE_SIZE } from "../chatApi";
import { isUuid } from "../ids";
import type { ChatFileRef, ConversationSummary, DocumentUpdate } from "../types";
import { useChat, type UseChat } from "../useChat";
import { useConversations, useSaveBeforeLogout, type UseConversations } from "../useConversations";
import { createdDocument, SHOW_TOKENS_KEY, taskPrompt, type ChatTask } from "./pageRules";

export const TEXT_CHAT_SOURCE = "text-chat";
export const TEXT_CHAT_LABEL = "Chat de texto";
/** The pause between opening a task chat and sending its first message. */
export const TASK_SEND_DELAY_MS = 300;

/** What the page logic needs of the document studio. */
export interface ChatStudioLink {
  activeDocument: ChatFileRef | null;
  content: string;
  openDocument(file: ChatFileRef): void;
  handleDocumentUpdated(update: DocumentUpdate): unknown;
}

/** The per-design parts of a request: the voice to answer with and the deep-thinking switch. */
export interface SendSettings {
  voice?: string | null;
  onAudio?: ((chunk: string) => void) | null;
  think: boolean;
}

export interface ChatPageOptions {
  studio: ChatStudioLink;
  setBeforeLogout(callback: (() => unknown) | null): void;
  /** Read at each send. */
  sendSettings: SendSettings;
  /**
   * When a document the assistant created opens in the studio: whenever the messages change
   * (classic), or when an answer has ended (v3).
   */
  openCreated: "messages" | "answer-end";
  /** Told after the studio opened a document the assistant created (the v3 page hides its list). */
  onCreatedOpened?: (file: ChatFileRef) => void;
}

export interface ChatPage {
  chat: UseChat;
  conversations: UseConversations;
  /** The open conversation's summary, when it is listed. */
  current: ConversationSummary | undefined;
  /** Changes each time another conversation is put on screen (the page jumps to its end). */
  viewKey: number;
  /** More older pages may exist on the box. */
  hasMore: boolean;
  activeTask: ChatTask | null;
  /** Another voice source is busy: the input waits. */
  busyElsewhere: boolean;
  busyLabel: string;
  showTokens: boolean;
  /** Sends the text with the page's settings; nothing while an answer runs or the voice is busy. */
  send(text: string): boolean;
  openConversation(summary: Pick<ConversationSummary, "id">): Promise<void>;
  newConversation(): void;
  deleteConversation(id: string): Promise<boolean>;
  renameConversation(id: string, title: string): Promise<boolean>;
  /**
   * Loads the page before the oldest shown message; `beforePrepend` runs just before it is put on
   * screen, so the page can measure what it adds. Gives the count of messages added.
   */
  loadOlder(beforePrepend?: () => void): Promise<number>;
  startTaskChat(task: ChatTask): void;
  /** Opens a file in the studio; the same function on every render, so bubbles need not redraw. */
  openInStudio(file: ChatFileRef): void;
  /** Where a message stands in the conversation on screen, -1 if it is not there; stable too. */
  indexOf(id: string): number;
}

export function useChatPage(options: ChatPageOptions): ChatPage {
  const latest = useRef(options);
  latest.current = options;
  const store = useConversations();
  const chat = useChat({
    onMessageStore: (list) => void store.saveConversation(list),
    onDocumentUpdated: (update) => void latest.current.studio.handleDocumentUpdated(update),
  });
  const [viewKey, setViewKey] = useState(0);
  const [hasMore, setHasMore] = useState(false);
  const [activeTask, setActiveTask] = useState<ChatTask | null>(null);
  const [showTokens] = useState(() => readStorage(SHOW_TOKENS_KEY) === "true");

  useVoiceBusySource(TEXT_CHAT_SOURCE, TEXT_CHAT_LABEL, chat.isLoading, chat.stop);
  const busy = useVoiceBusyState();
  // The registry counts this page's own answer too, and learns that it ended a render after the
  // page does; only the engine or another source holds the input, so the message box never goes
  // disabled (dropping the keyboard) as an answer ends.
  const elsewhere = busy.besides(TEXT_CHAT_SOURCE);
  const busyElsewhere = elsewhere.busy;

  useSaveBeforeLogout({
    setBeforeLogout: options.setBeforeLogout,
    saveConversation: store.saveConversation,
    messages: chat.messages,
    isGhostMode: chat.isGhostMode,
  });

  const now = useRef({ chat, store, activeTask, busyElsewhere });
  now.current = { chat, store, activeTask, busyElsewhere };

  const sendNow = useCallback((text: string, task: ChatTask | null): boolean => {
    const { chat: engine, busyElsewhere: waiting } = now.current;
    if (text.trim() === "" || engine.isLoading || waiting) return false;
    const { studio, sendSettings } = latest.current;
    const doc = studio.activeDocument
      ? { rel_path: studio.activeDocument.rel_path, content: studio.content }
      : null;
    void engine.sendMessage(
      text,
      sendSettings.voice ?? null,
      sendSettings.onAudio ?? null,
      task?.id ?? null,
      false,
      sendSettings.think,
      null,
      doc,
    );
    return true;
  }, []);

  const send = useCallback((text: string) => sendNow(text, now.current.activeTask), [sendNow]);

  // The conversation whose messages are on screen, and whether they were read once the list (and
  // with it the box) was reachable; a conversation chosen here is marked before it is selected, so
  // the change of id below does not load it twice.
  const shown = useRef<{ id: string; ready: boolean } | null>(null);
  const loadSeq = useRef(0);
  const listReady = store.conversations.length > 0;

  const show = useCallback((messages: UseChat["messages"]) => {
    now.current.chat.setMessages(messages);
    setHasMore(messages.length >= PAGE_SIZE);
    setViewKey((key) => key + 1);
  }, []);

  useEffect(() => {
    const id = store.currentId;
    const before = shown.current;
    const ready = listReady || !isUuid(id);
    if (before && before.id === id && (before.ready || !ready)) return;
    const engine = now.current.chat;
    // The box just took the conversation on screen under its own id: what is shown is that
    // conversation, and reading it back could drop messages the box did not take.
    if (before && !isUuid(before.id) && isUuid(id) && engine.messages.length > 0) {
      shown.current = { id, ready };
      return;
    }
    if (engine.isLoading) return;
    shown.current = { id, ready };
    const seq = ++loadSeq.current;
    const onScreen = engine.messages;
    void now.current.store.loadMessages(id).then((loaded) => {
      // A message sent while this was on its way is newer than what the box gave.
      if (seq !== loadSeq.current || loaded.length === 0) return;
      if (now.current.chat.messages !== onScreen) return;
      show(loaded);
    });
  }, [store.currentId, listReady, show]);

  /** Saves the conversation on screen (never a ghost chat) and leaves ghost mode. */
  const leaveCurrent = useCallback(() => {
    const { chat: engine, store: conversations } = now.current;
    if (engine.isLoading) engine.stop();
    if (engine.isGhostMode) engine.setIsGhostMode(false);
    else void conversations.saveConversation(engine.messages);
  }, []);

  const openConversation = useCallback(
    async (summary: Pick<ConversationSummary, "id">) => {
      leaveCurrent();
      const conversations = now.current.store;
      shown.current = { id: summary.id, ready: listReady || !isUuid(summary.id) };
      conversations.selectConversation(summary);
      const seq = ++loadSeq.current;
      const loaded = await conversations.loadMessages(summary.id);
      if (seq !== loadSeq.current) return;
      show(loaded);
    },
    [leaveCurrent, listReady, show],
  );

  const startFresh = useCallback(() => {
    const id = now.current.store.startNewConversation();
    shown.current = { id, ready: true };
    loadSeq.current += 1;
    setActiveTask(null);
    show([]);
  }, [show]);

  const newConversation = useCallback(() => {
    leaveCurrent();
    startFresh();
  }, [leaveCurrent, startFresh]);

  const deleteConversation = useCallback(
    async (id: string) => {
      const deleted = await now.current.store.deleteConversation(id);
      // The deleted conversation is not saved on the way out: that would only post to nothing.
      if (deleted && id === now.current.store.currentId) {
        const engine = now.current.chat;
        if (engine.isLoading) engine.stop();
        if (engine.isGhostMode) engine.setIsGhostMode(false);
        startFresh();
      }
      return deleted;
    },
    [startFresh],
  );

  const renameConversation = useCallback(async (id: string, title: string) => {
    const name = title.trim();
    if (name === "") return false;
    return now.current.store.updateTitle(id, name);
  }, []);

  const olderBusy = useRef(false);
  const loadOlder = useCallback(
    async (beforePrepend?: () => void) => {
      const { chat: engine, store: conversations } = now.current;
      const oldest = engine.messages[0];
      if (!hasMore || olderBusy.current || !oldest) return 0;
      olderBusy.current = true;
      const seq = loadSeq.current;
      try {
        const page = await conversations.loadOlderMessages(conversations.currentId, oldest.id);
        if (!page || seq !== loadSeq.current) return 0;
        setHasMore(page.hasMore);
        if (page.messages.length === 0) return 0;
        beforePrepend?.();
        now.current.chat.setMessages((list) => [...page.messages, ...list]);
        return page.messages.length;
      } finally {
        olderBusy.current = false;
      }
    },
    [hasMore],
  );

  const taskTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (taskTimer.current !== null) clearTimeout(taskTimer.current);
    },
    [],
  );
  const startTaskChat = useCallback(
    (task: ChatTask) => {
      leaveCurrent();
      startFresh();
      setActiveTask(task);
      if (taskTimer.current !== null) clearTimeout(taskTimer.current);
      taskTimer.current = setTimeout(() => {
        taskTimer.current = null;
        sendNow(taskPrompt(task), task);
      }, TASK_SEND_DELAY_MS);
    },
    [leaveCurrent, sendNow, startFresh],
  );

  // Documents the assistant created open in the studio when none is open, each answer's once.
  const opened = useRef(new Set<string>());
  const openCreatedNow = useCallback(() => {
    const { studio } = latest.current;
    if (studio.activeDocument) return;
    const created = createdDocument(now.current.chat.messages);
    if (!created || opened.current.has(created.key)) return;
    opened.current.add(created.key);
    studio.openDocument(created.file);
    latest.current.onCreatedOpened?.(created.file);
  }, []);
  const openInStudio = useCallback(
    (file: ChatFileRef) => latest.current.studio.openDocument(file),
    [],
  );

  const indexOf = useCallback(
    (id: string) => now.current.chat.messages.findIndex((message) => message.id === id),
    [],
  );

  const onChange = options.openCreated === "messages" ? chat.messages : null;
  const onAnswerEnd = options.openCreated === "answer-end" ? chat.lastAssistantMsg : null;
  useEffect(() => {
    if (onChange || onAnswerEnd) openCreatedNow();
  }, [onChange, onAnswerEnd, openCreatedNow]);

  return {
    chat,
    conversations: store,
    current: store.conversations.find((c) => c.id === store.currentId),
    viewKey,
    hasMore,
    activeTask,
    busyElsewhere,
    busyLabel: elsewhere.label,
    showTokens,
    send,
    openConversation,
    newConversation,
    deleteConversation,
    renameConversation,
    loadOlder,
    startTaskChat,
    openInStudio,
    indexOf,
  };
}
