// The v3 design's chat tab: the conversation list, the chat column with its header, messages and
// input, and the studio beside it. The page logic it shares with the classic page is useChatPage's;
// what is the v3 page's own is its texts, its stored switches, the cloud "@", dictation, uploads
// and its toasts over the chat column.
import { Settings } from "lucide-react";
import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type ComponentType,
  type ReactNode,
} from "react";
import { onFileIntent, PAGE_EVENTS, type FileIntent } from "../../desktop";
import { writeStorage } from "../../platform";
import { useOpenSet, VirtualList } from "../../shell/kit";
import { useV3Toasts, V3ConfirmCard, type V3Confirmation } from "../../shell/v3kit";
import { useTtsQueue } from "../../voice";
import { chatFileUrl } from "../fileUrl";
import { V3StudioPanel } from "../studio/V3StudioPanel";
import { useDocumentStudio } from "../studio/useDocumentStudio";
import { splitThinkForm } from "../thinkForm";
import type { ChatFileRef, ConversationSummary } from "../types";
import { ensureItemsSession } from "./itemsSession";
import { useChatPage } from "./useChatPage";
import {
  MESSAGE_ESTIMATE_PX,
  MESSAGES_VIRTUAL_FROM,
  messageKey,
  usePageScroll,
} from "./useChatScroll";
import { useComposerFocus } from "./useComposerFocus";
import { usePendingQuery } from "./usePendingQuery";
import { useDictation } from "./useDictation";
import { useUploadRows, uploadRowText, type CloudUploader } from "./useUploadRows";
import { useV3ItemToasts } from "./useV3ItemToasts";
import { V3Composer } from "./V3Composer";
import { V3ConversationList } from "./V3ConversationList";
import { V3Message } from "./V3Message";
import { V3NotificationsButton, type V3NotificationFeed } from "./V3NotificationsButton";
import { DEEP_KEY, deepThinkingOn, READ_ALOUD_KEY, readAloudOn } from "./v3Rules";

export const V3_QUICK_EDITS = ["Mejora el estilo", "Hazlo más formal", "Más corto", "En inglés"];
export const V3_TOAST_BOTTOM_PX = 100;
export const NEW_TITLE = "Nueva conversación";
export const BRIEFING_TITLE = "Tu día";

/** Places the v3 page keeps for what other areas build; each stays out until given. */
export interface V3ChatMounts {
  /** Sends files to the user's cloud; without it the page offers no upload. */
  uploads?: CloudUploader;
  /** Hands the page the user's notifications; the "Notificaciones" button shows with it. */
  NotificationsFeed?: ComponentType<{ children(feed: V3NotificationFeed): ReactNode }>;
}

export interface V3ChatPageProps {
  auth: {
    agentName: string;
    isAdmin: boolean;
    setBeforeLogout(callback: (() => unknown) | null): void;
  };
  /** A question to put into the input, or null. */
  pendingQuery: string | null;
  onQueryUsed(): void;
  onTab(tab: "myfiles" | "memory" | "settings"): void;
  v3Mounts?: V3ChatMounts;
  /** The clock of the list's groups and times. */
  now?: () => number;
}

const ink = { color: "var(--tx1)" };
const quiet = { color: "var(--tx3)" };
const MINUTE_MS = 60_000;

/** Re-reads the clock each minute, so "hace 1 min" does not stay "ahora". */
function useMinuteClock(now: () => number): number {
  const [at, setAt] = useState(now);
  useEffect(() => {
    const timer = setInterval(() => setAt(now()), MINUTE_MS);
    return () => clearInterval(timer);
  }, [now]);
  return at;
}

function Toggle(props: { pressed: boolean; label: string; title?: string; onClick(): void }) {
  return (
    <button
      type="button"
      aria-pressed={props.pressed}
      title={props.title ?? props.label}
      onClick={props.onClick}
      className={`cf-btn text-xs ${props.pressed ? "primary" : ""}`}
    >
      {props.label}
    </button>
  );
}

export function V3ChatPage(props: V3ChatPageProps) {
  const { auth, v3Mounts: mounts = {}, now = Date.now } = props;
  const studio = useDocumentStudio();
  const tts = useTtsQueue();
  const toasts = useV3Toasts({ abajo: V3_TOAST_BOTTOM_PX });
  // A toast's "Ver" may be pressed after a later render handed a new tab switcher.
  const onTabRef = useRef(props.onTab);
  onTabRef.current = props.onTab;
  const [deep, setDeep] = useState(deepThinkingOn);
  const [readAloud, setReadAloud] = useState(readAloudOn);
  const [listShown, setListShown] = useState(true);
  const page = useChatPage({
    studio,
    setBeforeLogout: auth.setBeforeLogout,
    sendSettings: { voice: null, onAudio: null, think: deep },
    openCreated: "answer-end",
    onCreatedOpened: () => setListShown(false),
  });
  const { chat, conversations } = page;
  const [input, setInput] = useState("");
  const inputRef = useRef<HTMLTextAreaElement>(null);
  const [confirm, setConfirm] = useState<V3Confirmation | null>(null);
  const clock = useMinuteClock(now);
  const { avisa } = toasts;

  useEffect(() => void ensureItemsSession(), []);

  usePendingQuery(props.pendingQuery, props.onQueryUsed, setInput, inputRef);
  const takeFocus = useComposerFocus(inputRef, page.viewKey, chat.isLoading);
  // Which answers show their reasoning whole: kept here, since a bubble scrolled far from the view
  // is not drawn and would forget it.
  const [reasoningOpen, toggleReasoning] = useOpenSet<string>();

  // Each finished answer is read once, without its reasoning, while the switch is on.
  const readTs = useRef<number | null>(null);
  const { play, stop: stopSpeech } = tts;
  const lastAnswer = chat.lastAssistantMsg;
  useEffect(() => {
    if (!lastAnswer || readTs.current === lastAnswer.ts) return;
    readTs.current = lastAnswer.ts;
    if (!readAloud) return;
    const text = splitThinkForm(lastAnswer.content).answer.trim();
    if (text) void play(text, chat.messages.length - 1);
    // Only a new finished answer is read; the switch and the list are read as they are then.
    // eslint-disable-next-line react-hooks/exhaustive-deps -- see the line above
  }, [lastAnswer, play]);

  const toggleReadAloud = () => {
    const on = !readAloud;
    setReadAloud(on);
    writeStorage(READ_ALOUD_KEY, on ? "1" : "0");
    if (!on) stopSpeech();
  };
  const toggleDeep = () => {
    const on = !deep;
    setDeep(on);
    writeStorage(DEEP_KEY, on ? "1" : "0");
  };

  useV3ItemToasts(chat.itemChanged, avisa);

  // Uploads to the cloud: files dropped or handed over by the desktop, and files chosen here.
  const uploads = mounts.uploads;
  const { rows: uploadRows, track } = useUploadRows(
    useCallback(
      (name: string) =>
        avisa(`Guardé «${name}» en Mi Nube`, {
          cls: "ok",
          accion: { etiqueta: "Ver", hacer: () => onTabRef.current("myfiles") },
        }),
      [avisa],
    ),
  );
  const uploaderRef = useRef(uploads);
  uploaderRef.current = uploads;
  const hasUploader = uploads !== undefined;
  useEffect(() => {
    if (!hasUploader) return undefined;
    return onFileIntent((intent: FileIntent) => {
      const uploader = uploaderRef.current;
      if (intent.action !== "attach" || !uploader) return;
      track(intent.name, (progress) =>
        uploader.uploadLocalFile(intent.path, intent.name, progress),
      );
    });
  }, [hasUploader, track]);
  const [dragOver, setDragOver] = useState(false);
  useEffect(() => {
    if (!hasUploader) return undefined;
    const onDrag = (event: Event) => {
      const detail = (event as CustomEvent<{ over?: unknown }>).detail;
      setDragOver(detail?.over === true);
    };
    window.addEventListener(PAGE_EVENTS.orbDragOver, onDrag);
    return () => window.removeEventListener(PAGE_EVENTS.orbDragOver, onDrag);
  }, [hasUploader]);
  const chooseFile = (file: File) => {
    const uploader = uploaderRef.current;
    if (uploader) track(file.name, (progress) => uploader.uploadBlob(file, file.name, progress));
  };

  const dictation = useDictation({
    onText: (text) =>
      setInput((value) => (value.trim() === "" ? text : `${value.replace(/\s+$/, "")} ${text}`)),
    onError: (text) => avisa(text, { cls: "mal" }),
  });

  const { scroller, list, onScroll, shown, shownFrom } = usePageScroll(page);

  const submit = () => {
    if (!page.send(input.trim())) return;
    setInput("");
    takeFocus();
  };
  const quickEdit = (text: string) => void page.send(text);

  const studioNow = useRef(studio);
  studioNow.current = studio;
  const download = useCallback(
    (file: ChatFileRef) => {
      const address = chatFileUrl(file);
      if (address) {
        window.open(address, "_blank", "noopener,noreferrer");
        return;
      }
      void studioNow.current.downloadDocument(file.rel_path, file.name).then((ok) => {
        if (ok) avisa(`Descargué «${file.name}»`);
      });
    },
    [avisa],
  );
  const { indexOf } = page;
  const listen = useCallback(
    (text: string, id: string) => void play(text, indexOf(id)),
    [play, indexOf],
  );

  const titleOf = (summary: ConversationSummary | undefined) => {
    if (summary?.kind === "briefing") return BRIEFING_TITLE;
    return summary?.title.trim() ? summary.title : NEW_TITLE;
  };
  const askDelete = (summary: ConversationSummary) => {
    const title = titleOf(summary);
    setConfirm({
      t: "¿Eliminar esta conversación?",
      d: `«${title}» y sus mensajes se borran. Lo que guardé en tu memoria se queda.`,
      verbo: "Eliminar",
      go: async () => {
        if (!(await page.deleteConversation(summary.id))) {
          throw new Error("No pude eliminarla; vuelve a intentarlo");
        }
        avisa(`Eliminé «${title}»`);
      },
    });
  };

  const messages = chat.messages;
  const hasDocument = studio.activeDocument !== null;
  const ghost = chat.isGhostMode;
  let placeholder = hasDocument
    ? "Pide un cambio al documento · @ para traer un archivo"
    : "Escribe un mensaje · @ para traer un archivo";
  if (page.busyElsewhere) placeholder = `${page.busyLabel}… espera un momento`;
  const quickBlocked = chat.isLoading || page.busyElsewhere;
  const lastIndex = messages.length - 1;
  const memory = !chat.isLoading && chat.memorySaved ? chat.memorySaved : null;
  const Feed = mounts.NotificationsFeed;

  return (
    // In a narrow window the list stands above the conversation rather than squeezing it.
    <div className="relative flex h-full min-h-0 font-v3 max-md:flex-col" style={ink}>
      {listShown && (
        <V3ConversationList
          conversations={conversations.conversations}
          currentId={conversations.currentId}
          now={clock}
          titleOf={titleOf}
          onSelect={(summary) => void page.openConversation(summary)}
          onRename={(summary, title) => void page.renameConversation(summary.id, title)}
          onDelete={askDelete}
        />
      )}
      <section aria-label="Chat" className="relative flex min-w-0 flex-1 flex-col">
        <header className="flex flex-col gap-2 px-4 py-3">
          <div className="flex min-w-0 flex-wrap items-center gap-2">
            <button
              type="button"
              className="cf-btn shrink-0 text-xs"
              onClick={() => setListShown((shown) => !shown)}
            >
              {listShown ? "Ocultar conversaciones" : "Mostrar conversaciones"}
            </button>
            <h1 className="fd min-w-0 flex-1 truncate text-lg">{titleOf(page.current)}</h1>
            <button
              type="button"
              className="cf-btn shrink-0 text-xs"
              onClick={page.newConversation}
            >
              Nueva conversación
            </button>
            {Feed && (
              <Feed>
                {(feed) => <V3NotificationsButton feed={feed} agentName={auth.agentName} />}
              </Feed>
            )}
            {auth.isAdmin && (
              <button
                type="button"
                className="cf-btn shrink-0"
                aria-label="Configuración del asistente"
                title="Configuración del asistente"
                onClick={() => props.onTab("settings")}
              >
                <Settings aria-hidden className="h-4 w-4" />
              </button>
            )}
          </div>
          <div className="flex flex-wrap items-center gap-2">
            <Toggle pressed={ghost} label="Modo incógnito" onClick={chat.toggleGhostMode} />
            <Toggle
              pressed={readAloud}
              label={
                readAloud ? "Leo en voz alta cada respuesta" : "Leer en voz alta cada respuesta"
              }
              onClick={toggleReadAloud}
            />
            <Toggle pressed={deep} label="A fondo" onClick={toggleDeep} />
          </div>
        </header>
        {ghost && (
          <p role="note" className="mx-4 mb-2 rounded-xl px-3 py-2 text-xs" style={quiet}>
            Modo incógnito: esta conversación no se guarda ni entra a mi memoria.
          </p>
        )}
        <div
          ref={scroller}
          onScroll={onScroll}
          data-testid="chat-scroller"
          className="min-h-0 flex-1 overflow-y-auto px-4 py-2 [overflow-anchor:none]"
        >
          {messages.length === 0 ? (
            <div className="flex h-full flex-col items-center justify-center gap-2 text-center">
              <h2 className="fd text-2xl">
                {ghost ? "Esto se queda entre tú y yo" : "¿De qué platicamos?"}
              </h2>
              <p className="text-sm" style={quiet}>
                Escribe @ para traer un archivo de tu nube a la conversación.
              </p>
            </div>
          ) : (
            <>
              {page.hasMore && (
                <p className="py-2 text-center text-xs" style={quiet}>
                  Sube para ver mensajes anteriores
                </p>
              )}
              <VirtualList
                as="ol"
                data-testid="messages"
                className="mx-auto flex max-w-3xl flex-col gap-4"
                items={shown}
                itemKey={messageKey}
                estimateSize={MESSAGE_ESTIMATE_PX}
                gap={16}
                virtualFrom={MESSAGES_VIRTUAL_FROM}
                handle={list}
              >
                {(message, item) => {
                  const index = shownFrom + item.index;
                  return (
                    <V3Message
                      key={message.id}
                      place={item}
                      message={message}
                      streaming={chat.isLoading && index === lastIndex}
                      status={
                        chat.isLoading && index === lastIndex
                          ? (chat.loadingStatus?.text ?? null)
                          : null
                      }
                      playing={tts.playingIndex === index}
                      showTokens={page.showTokens}
                      onListen={listen}
                      onOpen={page.openInStudio}
                      onDownload={download}
                      reasoningOpen={reasoningOpen.has(message.id)}
                      onToggleReasoning={toggleReasoning}
                    />
                  );
                }}
              </VirtualList>
              {memory && (
                <p
                  data-testid="memory-note"
                  className="mx-auto mt-2 flex max-w-3xl items-center gap-2 text-xs"
                  style={quiet}
                >
                  <span>Guardé en tu memoria: {memory}</span>
                  <button
                    type="button"
                    className="cf-btn text-xs"
                    onClick={() => props.onTab("memory")}
                  >
                    Ver
                  </button>
                </p>
              )}
            </>
          )}
        </div>
        {uploadRows.length > 0 && (
          <ul aria-label="Subidas" className="mx-4 mb-2 flex flex-col gap-1">
            {uploadRows.map((row) => (
              <li
                key={row.id}
                data-testid="upload-row"
                data-phase={row.phase}
                className="flex items-center gap-2 text-xs"
              >
                <span className="min-w-0 flex-1 truncate">{row.name}</span>
                <span style={row.phase === "failed" ? { color: "var(--mal-tx)" } : quiet}>
                  {uploadRowText(row)}
                </span>
              </li>
            ))}
          </ul>
        )}
        <V3Composer
          value={input}
          onChange={setInput}
          onSend={submit}
          onStop={chat.stop}
          isLoading={chat.isLoading}
          placeholder={placeholder}
          locked={page.busyElsewhere}
          dictation={dictation.state}
          onDictate={dictation.toggle}
          onChooseFile={hasUploader ? chooseFile : undefined}
          inputRef={inputRef}
        />
        {dragOver && (
          <div
            data-testid="drop-overlay"
            className="pointer-events-none absolute inset-0 z-30 flex flex-col items-center justify-center gap-2 text-center"
            style={{ background: "var(--tapa)" }}
          >
            <p className="fd text-xl">Suelta para guardarlo en Mi Nube</p>
            <p className="text-sm">
              Hasta 150 MB por archivo. Luego lo puedes traer a la conversación con @.
            </p>
          </div>
        )}
        {/* The transform makes this box the toasts' frame, so they centre over the chat column. */}
        <div className="pointer-events-none absolute inset-0 z-40 [transform:translateZ(0)]">
          {toasts.vista}
        </div>
      </section>
      {hasDocument && (
        <V3StudioPanel
          studio={studio}
          onNotice={(text) => avisa(text)}
          quickRequests={
            <div className="flex flex-wrap gap-1">
              {V3_QUICK_EDITS.map((text) => (
                <button
                  key={text}
                  type="button"
                  disabled={quickBlocked}
                  className="rounded-full border px-2 py-0.5 text-xs disabled:opacity-40"
                  onClick={() => quickEdit(text)}
                >
                  {text}
                </button>
              ))}
            </div>
          }
        />
      )}
      <V3ConfirmCard p={confirm} onCerrar={() => setConfirm(null)} />
    </div>
  );
}
