// The classic design's chat tab: the conversation list, the studio beside the chat, the header by
// state, the messages and the input. The page logic it shares with the v3 page is useChatPage's.
import {
  useCallback,
  useEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type ComponentType,
} from "react";
import { ConfirmDialog } from "../../shell/dialogs";
import { useOpenSet, VirtualList } from "../../shell/kit";
import { DEFAULT_VOICE_ID } from "../../shell/client";
import { NotificationToast, useNotifications } from "../../shell/notifications";
import type { NotificationMessage } from "../../shell/notifications";
import { useTtsQueue, type TtsQueue } from "../../voice";
import { undoItemChange } from "../chatApi";
import { StudioSplitView } from "../studio/StudioSplitView";
import { useDocumentStudio } from "../studio/useDocumentStudio";
import type { ConversationSummary } from "../types";
import type { SendMessage } from "../useChat";
import { ClassicChatHeader } from "./ClassicChatHeader";
import { ClassicComposer, TextChips } from "./ClassicComposer";
import { ClassicMessage } from "./ClassicMessage";
import { ConversationList } from "./ConversationList";
import { ItemToastBar } from "./ItemToastBar";
import { ensureItemsSession } from "./itemsSession";
import { classicHeader, type ChatTask } from "./pageRules";
import { useChatPage } from "./useChatPage";
import {
  MESSAGE_ESTIMATE_PX,
  MESSAGES_VIRTUAL_FROM,
  messageKey,
  usePageScroll,
} from "./useChatScroll";
import { useComposerFocus } from "./useComposerFocus";
import { usePendingQuery } from "./usePendingQuery";
import { WaitingLine } from "./WaitingLine";

export const SUGGESTIONS = [
  "¿Qué puedes hacer por mí?",
  "Cuéntame sobre ti",
  "Ayúdame a organizar mi día",
];
const SHOWN_NOTIFICATIONS = 3;

/** What the voice buttons of the chat get from the page. */
export interface ChatVoiceProps {
  /** Sends a text as the user's message, with the page's settings. */
  send(text: string): boolean;
  /** The engine's own send, for a voice conversation that chooses its settings. */
  sendMessage: SendMessage;
  tts: TtsQueue;
  /** The profile's voice, else the default preset: the voice conversation speaks with it. */
  voiceId: string;
  /** An answer is on its way: the page takes no new message until it ends. */
  busy: boolean;
}

/** Places the page keeps for screens that other areas build; each stays empty until given. */
export interface ClassicChatMounts {
  VoiceNoteButton?: ComponentType<ChatVoiceProps>;
  VoiceConversationButton?: ComponentType<ChatVoiceProps>;
  DropUploadOverlay?: ComponentType;
  /** The settings dialog, with its task panel. */
  SettingsDialog?: ComponentType<{ onClose(): void; onStartTask(task: ChatTask): void }>;
  NotificationsPanel?: ComponentType<{ onClose(): void }>;
}

export interface ClassicChatPageProps {
  auth: {
    agentName: string;
    voiceId: string;
    logout(): unknown;
    setBeforeLogout(callback: (() => unknown) | null): void;
  };
  dark: boolean;
  toggleDark?: () => void;
  onLock?: () => void;
  /** A question to put into the input, or null. */
  pendingQuery: string | null;
  onQueryUsed(): void;
  mounts?: ClassicChatMounts;
}

const NARROW = "(max-width: 767px)";
const subscribeNarrow = (change: () => void) => {
  const list = window.matchMedia?.(NARROW);
  list?.addEventListener("change", change);
  return () => list?.removeEventListener("change", change);
};
const readNarrow = () => window.matchMedia?.(NARROW).matches ?? false;

function vibrate(ms: number) {
  try {
    navigator.vibrate?.(ms);
  } catch {
    // A web view without vibration simply does nothing.
  }
}

interface ToastEntry {
  key: number;
  message: NotificationMessage;
}

function useNotificationToasts() {
  const [toasts, setToasts] = useState<ToastEntry[]>([]);
  const next = useRef(0);
  const { isSpeaking } = useNotifications((message) =>
    setToasts((list) => [...list, { key: next.current++, message }]),
  );
  const dismiss = useCallback(
    (key: number) => setToasts((list) => list.filter((t) => t.key !== key)),
    [],
  );
  return { toasts: toasts.slice(0, SHOWN_NOTIFICATIONS), dismiss, isSpeaking };
}

export function ClassicChatPage(props: ClassicChatPageProps) {
  const { auth, mounts = {} } = props;
  const studio = useDocumentStudio();
  const tts = useTtsQueue();
  const [think, setThink] = useState(true);
  const voiceOn = tts.autoPlay;
  const page = useChatPage({
    studio,
    setBeforeLogout: auth.setBeforeLogout,
    sendSettings: {
      voice: voiceOn ? auth.voiceId || DEFAULT_VOICE_ID : null,
      onAudio: voiceOn ? tts.addToQueue : null,
      think,
    },
    openCreated: "messages",
  });
  const { chat, conversations } = page;
  const [input, setInput] = useState("");
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const narrow = useSyncExternalStore(subscribeNarrow, readNarrow);
  const [listOpen, setListOpen] = useState(false);
  const [expanded, setExpanded] = useState(true);
  const [deleting, setDeleting] = useState<ConversationSummary | null>(null);
  const [panel, setPanel] = useState<"settings" | "notifications" | null>(null);
  const notifications = useNotificationToasts();

  useEffect(() => void ensureItemsSession(), []);

  // The list makes room for a document and comes back when it closes.
  const hasDocument = studio.activeDocument !== null;
  useEffect(() => setExpanded(!hasDocument), [hasDocument]);

  usePendingQuery(props.pendingQuery, props.onQueryUsed, setInput, inputRef);
  const takeFocus = useComposerFocus(inputRef, page.viewKey, chat.isLoading);
  // Which answers show their reasoning whole: kept here, since a bubble scrolled far from the view
  // is not drawn and would forget it.
  const [reasoningOpen, toggleReasoning] = useOpenSet<string>();

  const { scroller, list, onScroll, shown, shownFrom } = usePageScroll(page);

  const submit = () => {
    if (!page.send(input)) return;
    vibrate(8);
    setInput("");
    takeFocus();
  };
  const stop = () => {
    vibrate(12);
    chat.stop();
  };
  const toggleVoice = () => {
    vibrate(12);
    tts.setAutoPlay(!voiceOn);
  };
  const toggleThink = () => {
    vibrate(6);
    setThink((on) => !on);
  };
  // Stable for every bubble, so a streaming answer redraws only its own bubble.
  const { play } = tts;
  const { indexOf } = page;
  const listen = useCallback(
    (text: string, id: string) => void play(text, indexOf(id)),
    [play, indexOf],
  );
  const select = (summary: ConversationSummary) => {
    if (narrow) setListOpen(false);
    void page.openConversation(summary);
  };
  const newChat = () => {
    if (narrow) setListOpen(false);
    page.newConversation();
  };

  const header = classicHeader({
    agentName: auth.agentName,
    title: page.current?.title,
    ghost: chat.isGhostMode,
    task: page.activeTask,
    waiting: chat.isLoading,
    statusText: chat.loadingStatus?.text,
  });
  const messages = chat.messages;
  const last = messages[messages.length - 1];
  const waitingLine = chat.isLoading && last?.role === "assistant" && last.content === "";
  const voiceProps: ChatVoiceProps = {
    send: page.send,
    sendMessage: chat.sendMessage,
    tts,
    voiceId: auth.voiceId || DEFAULT_VOICE_ID,
    busy: chat.isLoading,
  };
  const { VoiceNoteButton, VoiceConversationButton, DropUploadOverlay } = mounts;
  const { SettingsDialog, NotificationsPanel } = mounts;

  const chatColumn = (
    <div className="flex h-full min-w-0 flex-col">
      <ClassicChatHeader
        title={header.title}
        subtitle={header.subtitle}
        ghost={chat.isGhostMode}
        dark={props.dark}
        onToggleDark={props.toggleDark}
        onOpenList={narrow ? () => setListOpen(true) : undefined}
        onNew={newChat}
        onLock={() => (props.onLock ? props.onLock() : void auth.logout())}
        onNotifications={NotificationsPanel ? () => setPanel("notifications") : undefined}
        onSettings={SettingsDialog ? () => setPanel("settings") : undefined}
      />
      <div
        ref={scroller}
        onScroll={onScroll}
        data-testid="chat-scroller"
        className="min-h-0 flex-1 overflow-y-auto px-4 py-4 [overflow-anchor:none]"
      >
        {messages.length === 0 ? (
          <div className="flex h-full flex-col items-center justify-center gap-3 text-center">
            <h2 className="text-xl font-semibold">Hola, soy {auth.agentName}</h2>
            <p className="max-w-md text-sm text-vel-text-secondary">
              Tu asistente personal, privado y local. ¿En qué puedo ayudarte hoy?
            </p>
            <TextChips
              texts={SUGGESTIONS}
              onPick={(text) => {
                setInput(text);
                inputRef.current?.focus();
              }}
              className="mt-2 justify-center"
            />
          </div>
        ) : (
          <VirtualList
            as="ol"
            data-testid="messages"
            className="mx-auto flex max-w-3xl flex-col gap-3"
            items={shown}
            itemKey={messageKey}
            estimateSize={MESSAGE_ESTIMATE_PX}
            gap={12}
            virtualFrom={MESSAGES_VIRTUAL_FROM}
            handle={list}
          >
            {(message, item) => {
              const index = shownFrom + item.index;
              return waitingLine && index === messages.length - 1 ? (
                <li key={message.id} {...item.props}>
                  <WaitingLine status={chat.loadingStatus} />
                </li>
              ) : (
                <ClassicMessage
                  key={message.id}
                  place={item}
                  message={message}
                  streaming={chat.isLoading && index === messages.length - 1}
                  playing={tts.playingIndex === index}
                  showTokens={page.showTokens}
                  onListen={listen}
                  onOpenInStudio={page.openInStudio}
                  reasoningOpen={reasoningOpen.has(message.id)}
                  onToggleReasoning={toggleReasoning}
                />
              );
            }}
          </VirtualList>
        )}
      </div>
      <ClassicComposer
        value={input}
        onChange={setInput}
        onSend={submit}
        onStop={stop}
        isLoading={chat.isLoading}
        busyLabel={page.busyElsewhere ? page.busyLabel : null}
        documentOpen={hasDocument}
        lastDocument={studio.lastDocument}
        onReopen={() => studio.lastDocument && studio.openDocument(studio.lastDocument)}
        onDiscard={studio.clearLastDocument}
        memoryNote={chat.memorySaved}
        ghost={chat.isGhostMode}
        onGhost={chat.toggleGhostMode}
        voice={voiceOn}
        onVoice={toggleVoice}
        think={think}
        onThink={toggleThink}
        inputRef={inputRef}
        above={
          chat.itemChanged && (
            <ItemToastBar
              key={chat.itemChanged.ts}
              change={chat.itemChanged}
              undo={() => undoItemChange()}
              onClose={() => chat.setItemChanged(null)}
            />
          )
        }
        voiceControls={
          <>
            {VoiceNoteButton && <VoiceNoteButton {...voiceProps} />}
            {VoiceConversationButton && <VoiceConversationButton {...voiceProps} />}
          </>
        }
      />
    </div>
  );

  return (
    <div className="relative flex h-full min-h-0">
      {/* The keyboard's short way past the list and the header to the message box. */}
      <button
        type="button"
        onClick={() => inputRef.current?.focus()}
        className="sr-only left-2 top-2 z-50 rounded-vel-md bg-vel-surface-3 px-3 py-2 text-sm text-vel-text-primary shadow-vel-md focus:not-sr-only focus:absolute"
      >
        Ir al mensaje
      </button>
      {narrow && listOpen && (
        <div
          aria-hidden
          className="fixed inset-0 z-30 bg-black/40"
          onClick={() => setListOpen(false)}
        />
      )}
      {(!narrow || listOpen) && (
        <ConversationList
          conversations={conversations.conversations}
          currentId={conversations.currentId}
          expanded={narrow || expanded}
          onToggle={narrow ? () => setListOpen(false) : () => setExpanded((v) => !v)}
          overlay={narrow}
          onSelect={select}
          onNew={newChat}
          onRename={(id, title) => void page.renameConversation(id, title)}
          onDelete={setDeleting}
        />
      )}
      <div className="min-w-0 flex-1">
        <StudioSplitView studio={studio} chat={chatColumn} />
      </div>
      <div className="pointer-events-none fixed right-4 top-4 z-40 flex flex-col items-end gap-2">
        {notifications.isSpeaking && (
          <p className="rounded-full bg-accent px-3 py-1 text-xs font-medium text-white shadow-vel-md">
            Asistente hablando...
          </p>
        )}
        {notifications.toasts.map((toast) => (
          <div key={toast.key} className="pointer-events-auto">
            <NotificationToast
              notification={toast.message}
              onDismiss={() => notifications.dismiss(toast.key)}
            />
          </div>
        ))}
      </div>
      <ConfirmDialog
        isOpen={deleting !== null}
        onClose={() => setDeleting(null)}
        onConfirm={() => {
          if (deleting) void page.deleteConversation(deleting.id);
          setDeleting(null);
        }}
        title="¿Eliminar chat?"
        message="No podrás deshacer esta acción."
        confirmLabel="Eliminar"
        cancelLabel="Cancelar"
      />
      {DropUploadOverlay && <DropUploadOverlay />}
      {panel === "settings" && SettingsDialog && (
        <SettingsDialog
          onClose={() => setPanel(null)}
          onStartTask={(task) => {
            setPanel(null);
            page.startTaskChat(task);
          }}
        />
      )}
      {panel === "notifications" && NotificationsPanel && (
        <NotificationsPanel onClose={() => setPanel(null)} />
      )}
    </div>
  );
}
