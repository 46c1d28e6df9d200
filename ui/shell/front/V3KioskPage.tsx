// The v3 kiosk front page: anyone at the computer talks to the assistant without signing in. It
// opens a kiosk session (trying again every 8 s while the box is away), draws the canvas orb that
// follows the voice, the status under it, the notices and the chat bar, answers the desktop's
// events, feeds the island and asks before each desktop action the box wants.
import { useCallback, useEffect, useMemo, useRef, useState, type ComponentType } from "react";
import {
  isDesktopHost,
  KioskActionSocket,
  setConfirmHandler,
  type FileIntent,
} from "../../desktop";
import { toggleVoiceMuted, useVoiceMuted, type ConversationEndReason } from "../../voice";
import { quickGetSession } from "../kiosk";
import { useFleeting } from "../kit";
import { useBoxReachable } from "../notifications";
import { CanvasOrb } from "../orbs";
import {
  actionQuestion,
  HOST_FILE_READERS,
  kioskReadableFile,
  readDesktopFile,
  readPickedFile,
  type FileReaders,
  type NewAttachment,
} from "./desktopFiles";
import { FILE_NOTICE_MS } from "./VoiceStage";
import { KioskConfirmDialog, useKioskConfirm, type SetConfirmHandler } from "./KioskConfirmDialog";
import { KIOSK_ENGINE_PATHS, useKioskVoiceEngine, type UseKioskEngine } from "./kioskEngine";
import { conversationEndTexts } from "./kioskRules";
import { useKioskEvents } from "./useKioskEvents";
import { KIOSK_ISLAND_BUS, useKioskIsland, type KioskIsland } from "./useKioskIsland";
import { useElementSize } from "./useKioskView";
import { useV3KioskSession, type KioskSessionAnswer } from "./useV3KioskSession";
import { V3KioskChatBar } from "./V3KioskChatBar";
import { V3KioskNotices, V3KioskStatus, type KioskNotice } from "./V3KioskParts";
import {
  canSend,
  conversationLabel,
  desktopFileOrigin,
  dropTexts,
  kioskOrbMood,
  kioskOrbPlace,
  kioskPhase,
  kioskStatus,
  orbClick,
  unreadableFileNotice,
  v3KioskGreeting,
  type FileOrigin,
} from "./v3KioskRules";

export const CONVERSATION_END_MS = 5000;
/** A drag that never ends on this window (dropped elsewhere) must not leave the page waiting. */
const DRAG_FORGET_MS = 10_000;

/** The workspace the kiosk session opened, as the box gave it. */
export type KioskWorkspace = NonNullable<KioskSessionAnswer["workspace"]>;

export interface V3KioskPageProps {
  /** Asks for the login page. */
  onLogin(): void;
  /** Gets the kiosk session's workspace once it opened. */
  onEspacio(workspace: KioskWorkspace): void;
  /** The space's owner, as the signed-out frame shows it. */
  dueno: string;
}

/** What the page runs on; each part has the kiosk's own default. */
export interface V3KioskDeps {
  useEngine?: UseKioskEngine;
  island?: KioskIsland;
  getSession?: () => Promise<KioskSessionAnswer>;
  /** Whether the box answers the reachability probe. */
  useReachable?: () => boolean;
  readers?: FileReaders;
  now?: () => Date;
  /** Where the confirmation dialog takes the desktop agent's questions. */
  setConfirmHandler?: SetConfirmHandler;
  /** The kiosk channel's socket, placed inside the host only. */
  ActionSocket?: ComponentType;
  inHost?: () => boolean;
}

const useProbedReachable = () => useBoxReachable().reachable;

export function createV3KioskPage(deps: V3KioskDeps = {}): ComponentType<V3KioskPageProps> {
  const {
    useEngine = useKioskVoiceEngine,
    island = KIOSK_ISLAND_BUS,
    getSession = quickGetSession,
    useReachable = useProbedReachable,
    readers = HOST_FILE_READERS,
    now = () => new Date(),
    setConfirmHandler: setHandler = setConfirmHandler,
    ActionSocket = KioskActionSocket,
    inHost = isDesktopHost,
  } = deps;

  function Page({ onLogin, onEspacio, dueno }: V3KioskPageProps) {
    const reachable = useReachable();
    const onEspacioRef = useRef(onEspacio);
    onEspacioRef.current = onEspacio;
    const onWorkspace = useCallback(
      (workspace: KioskWorkspace) => onEspacioRef.current(workspace),
      [],
    );
    const connection = useV3KioskSession({ getSession, reachable, onWorkspace });
    const { offline } = connection;
    const muted = useVoiceMuted();
    const [think, setThink] = useState(false);
    const options = useMemo(() => ({ ...KIOSK_ENGINE_PATHS, muted, think }), [muted, think]);
    const engine = useEngine(options);
    const agentName = connection.workspace?.agent_name || "el asistente";

    const root = useRef<HTMLDivElement>(null);
    const { width, height } = useElementSize(root);
    const [dragging, setDragging] = useState(false);
    const lastDragAt = useRef<number | null>(null);
    const [origins, setOrigins] = useState<ReadonlyMap<string, FileOrigin>>(new Map());
    const attached = useRef(0);
    const [fileNotice, setFileNotice] = useFleeting<string>(FILE_NOTICE_MS);
    const [endNotice, setEndNotice] = useFleeting<ConversationEndReason>(CONVERSATION_END_MS);
    const question = useKioskConfirm(setHandler);

    const latest = useRef(engine);
    latest.current = engine;

    // Losing the box ends a running conversation: nobody would answer its next turn.
    useEffect(() => {
      if (offline && latest.current.conversationMode) latest.current.setConversationMode(false);
    }, [offline, engine.conversationMode]);

    const endedAt = engine.conversationEnd?.at;
    const endReason = engine.conversationEnd?.reason;
    const seenEnd = useRef(endedAt);
    useEffect(() => {
      if (endedAt === seenEnd.current) return;
      seenEnd.current = endedAt;
      if (endReason) setEndNotice(endReason);
    }, [endedAt, endReason, setEndNotice]);

    useEffect(() => {
      if (!dragging) return undefined;
      const timer = window.setTimeout(() => setDragging(false), DRAG_FORGET_MS);
      return () => window.clearTimeout(timer);
    }, [dragging]);

    const attach = useCallback((attachment: NewAttachment, origin: FileOrigin) => {
      attached.current += 1;
      const id = `kiosk-file-${attached.current}`;
      setOrigins((known) => new Map(known).set(id, origin));
      latest.current.attachFile({ ...attachment, id });
    }, []);

    const onFile = useCallback(
      (intent: FileIntent) => {
        const origin = desktopFileOrigin(lastDragAt.current, Date.now());
        if (!kioskReadableFile(intent.name)) {
          setFileNotice(unreadableFileNotice(intent.name));
          return;
        }
        readDesktopFile(intent, readers).then(
          (attachment) => {
            attach(attachment, origin);
            const asked = actionQuestion(intent.action);
            if (asked) void latest.current.sendText(asked);
          },
          () => setFileNotice(unreadableFileNotice(intent.name)),
        );
      },
      [attach, setFileNotice],
    );
    const onPick = useCallback(
      (file: File) => {
        if (!kioskReadableFile(file.name)) {
          setFileNotice(unreadableFileNotice(file.name));
          return;
        }
        readPickedFile(file, readers.extractPdf).then(
          (attachment) => attach(attachment, "picker"),
          () => setFileNotice(unreadableFileNotice(file.name)),
        );
      },
      [attach, setFileNotice],
    );

    const toggleConversation = useCallback(() => {
      const current = latest.current;
      if (!current.conversationMode && offline) return;
      current.setConversationMode(!current.conversationMode);
    }, [offline]);

    useKioskEvents({
      state: engine.state,
      engine,
      onConversationHotkey: toggleConversation,
      onFile,
      onDragOver: (over) => {
        lastDragAt.current = Date.now();
        setDragging(over);
      },
    });

    const captions = useMemo(
      () => ({ oye: engine.transcript, dice: engine.response, hace: engine.activity }),
      [engine.transcript, engine.response, engine.activity],
    );
    useKioskIsland({
      island,
      state: engine.state,
      getAmplitude: engine.getAmplitude,
      dark: false,
      themeId: "",
      captions,
    });

    const level = useRef<number | null>(0);
    useEffect(() => {
      if (engine.state !== "speaking") return undefined;
      let frame = 0;
      const read = () => {
        level.current = latest.current.getAmplitude();
        frame = window.requestAnimationFrame(read);
      };
      frame = window.requestAnimationFrame(read);
      return () => window.cancelAnimationFrame(frame);
    }, [engine.state]);

    const place = kioskOrbPlace(kioskPhase(engine), height, width);
    const mood = kioskOrbMood({ state: engine.state, offline, dragging });
    const onOrb = () => {
      switch (orbClick(engine.state, offline)) {
        case "listen":
          void engine.startListening();
          return;
        case "send":
          engine.stopRecordingAndProcess();
          return;
        case "interrupt":
          engine.interrupt();
          return;
        case null:
          return;
      }
    };

    const notices: KioskNotice[] = [];
    if (offline) {
      notices.push({
        key: "red",
        text: `Sin conexión con tu caja · reintento en ${connection.countdown} s`,
        action: { label: "Reintentar ahora", run: connection.retryNow },
      });
    } else if (connection.recovered) {
      notices.push({ key: "red", text: "Conexión restablecida" });
    } else if (connection.error) {
      notices.push({
        key: "red",
        text: connection.error,
        action: { label: "Iniciar sesión", run: onLogin },
        error: true,
      });
    }
    if (engine.conversationMode) {
      notices.push({
        key: "platica",
        text: "Plática fluida · di «adiós» para terminar",
        action: { label: "Terminar", run: () => latest.current.setConversationMode(false) },
      });
    } else if (endNotice) {
      const end = conversationEndTexts[endNotice];
      notices.push({ key: "platica", text: end.text, error: end.error });
    }
    if (fileNotice) notices.push({ key: "archivo", text: fileNotice, error: true });

    const status = kioskStatus({ engine, offline, agentName, confirming: question !== null });
    const drop = dropTexts(dueno);
    const originOf = (id: string) => origins.get(id);

    return (
      <div ref={root} className="absolute inset-0 flex flex-col overflow-hidden">
        {inHost() && <ActionSocket />}
        <header className="relative z-10 flex items-start justify-between gap-4 px-6 pt-4">
          <div className="min-w-0">
            <p className="fd text-lg font-semibold">{v3KioskGreeting(now())}</p>
            <p className="truncate text-sm" style={{ color: "var(--tx2)" }}>
              Espacio de {dueno}
            </p>
          </div>
          <div className="flex flex-none items-center gap-2">
            <button
              type="button"
              aria-pressed={muted}
              onClick={() => void toggleVoiceMuted()}
              className="cf-btn"
            >
              {muted ? "Solo texto" : "Con voz"}
            </button>
            <button type="button" onClick={onLogin} className="cf-btn primary">
              Iniciar sesión
            </button>
          </div>
        </header>
        <V3KioskNotices notices={notices.slice(0, 2)} />

        <button
          type="button"
          aria-label="Hablar"
          aria-disabled={offline}
          onClick={onOrb}
          className="absolute rounded-full transition-all duration-500 ease-out focus-visible:outline focus-visible:outline-2"
          style={{
            left: place.x - place.size / 2,
            top: place.y - place.size / 2,
            width: place.size,
            height: place.size,
          }}
        >
          <CanvasOrb mode={mood} nivel={level} className="h-full w-full" />
        </button>
        <div
          className="absolute inset-x-0 bottom-32 overflow-y-auto px-6 text-center transition-[top] duration-500"
          style={{ top: place.statusTop }}
        >
          <V3KioskStatus status={status} conversation={conversationLabel(engine)} />
        </div>

        <div className="relative z-10 mt-auto">
          <V3KioskChatBar
            agentName={agentName}
            owner={dueno}
            offline={offline}
            sendable={canSend(engine.state, offline)}
            attachments={engine.attachments}
            originOf={originOf}
            conversationMode={engine.conversationMode}
            think={think}
            onSend={(text) => {
              if (canSend(latest.current.state, offline)) void latest.current.sendText(text);
            }}
            onPick={onPick}
            onRemove={(id) => latest.current.removeAttachment(id)}
            onToggleConversation={toggleConversation}
            onToggleThink={() => setThink((on) => !on)}
          />
        </div>

        {dragging && (
          <div className="pointer-events-none absolute inset-0 z-20 flex flex-col items-center justify-end bg-[color:var(--tapa)] pb-40 text-center">
            <p className="fd text-2xl font-semibold">{drop.title}</p>
            <p className="mt-1 max-w-md text-sm" style={{ color: "var(--tx2)" }}>
              {drop.body}
            </p>
          </div>
        )}
        {question && <KioskConfirmDialog question={question} agentName={agentName} />}
      </div>
    );
  }
  Page.displayName = "V3KioskPage";
  return Page;
}

/** The page with the kiosk's own engine, session, reachability probe and confirmation. */
export const V3KioskPage = createV3KioskPage();
