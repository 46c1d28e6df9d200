// The classic kiosk page once its session is open: the top bar, the greeting, the orb, the spoken
// conversation or the hint, the pending files, the text bar and the sheets over them.
import { useCallback, useEffect, useRef, useState } from "react";
import { ClipboardAssistant, VoiceConversation } from "../../chat";
import type { FileIntent } from "../../desktop";
import { VoiceMuteSwitch, type VoiceAttachment } from "../../voice";
import { useFleeting } from "../kit";
import { ConnectionBubble } from "../notifications";
import { BrandOrb, OrbGlow } from "../orbs";
import { AttachmentPreview } from "./AttachmentPreview";
import type { ClassicKioskPageProps } from "./ClassicKioskPage";
import {
  attachDesktopFile,
  classicFileNotice,
  HOST_FILE_READERS,
  readPickedFile,
  type FileReaders,
  type NewAttachment,
} from "./desktopFiles";
import { KioskInputBar } from "./KioskInputBar";
import {
  findAttachment,
  hasTurns,
  KIOSK_ENGINE_PATHS,
  voiceTurns,
  type UseKioskEngine,
} from "./kioskEngine";
import { DRAG_ORB_SCALE, kioskHint, kioskOrbSize, timeOfDayGreeting } from "./kioskRules";
import type { KioskWorkspaceNames } from "./kioskSession";
import { QuickToolsSheet, type QuickToolCalls } from "./QuickToolsSheet";
import type { QuickDevice, QuickScene } from "./quickTools";
import { useKioskEvents } from "./useKioskEvents";
import { useKioskIsland, type KioskIsland } from "./useKioskIsland";
import { useMuteNotice, useWindowSize } from "./useKioskView";

export const FILE_NOTICE_MS = 6000;

export interface KioskReadyProps {
  page: ClassicKioskPageProps;
  workspace: KioskWorkspaceNames;
  scenes: QuickScene[];
  devices: QuickDevice[];
  useEngine: UseKioskEngine;
  engineOptions: { muted: boolean; think: boolean };
  think: boolean;
  toggleThink(): void;
  island: KioskIsland;
  tools?: QuickToolCalls;
  readers?: FileReaders;
  now(): Date;
  inHost: boolean;
}

const GLOW: Record<string, number> = {
  idle: 0.25,
  listening: 0.55,
  processing: 0.4,
  speaking: 0.45,
};

export function KioskReady(props: KioskReadyProps) {
  const { page, workspace, engineOptions, island, readers = HOST_FILE_READERS } = props;
  const engine = props.useEngine({ ...KIOSK_ENGINE_PATHS, ...engineOptions });
  const [dragging, setDragging] = useState(false);
  const [clipboard, setClipboard] = useState<string | null>(null);
  const [toolsOpen, setToolsOpen] = useState(false);
  const [preview, setPreview] = useState<Omit<VoiceAttachment, "id"> | null>(null);
  const [fileNotice, setFileNotice] = useFleeting<string>(FILE_NOTICE_MS);
  const muteNotice = useMuteNotice(engineOptions.muted);
  const size = useWindowSize();

  useKioskIsland({
    island,
    state: engine.state,
    getAmplitude: engine.getAmplitude,
    dark: page.dark,
    themeId: page.themeId,
  });

  const latestEngine = useRef(engine);
  latestEngine.current = engine;
  const onFile = useCallback(
    (intent: FileIntent) => {
      attachDesktopFile(intent, latestEngine.current, readers).catch((error: unknown) =>
        setFileNotice(classicFileNotice(error, "read", intent.name)),
      );
    },
    [readers, setFileNotice],
  );
  const onPicked = useCallback(
    (file: File) => {
      readPickedFile(file, readers.extractPdf).then(
        (attachment) => latestEngine.current.attachFile(attachment),
        (error: unknown) => setFileNotice(classicFileNotice(error, "attach", file.name)),
      );
    },
    [readers, setFileNotice],
  );
  useKioskEvents({
    state: engine.state,
    engine,
    onClipboard: setClipboard,
    onFile,
    onDragOver: setDragging,
  });
  // A drag that never ends on this window (dropped elsewhere) must not leave the orb enlarged.
  useEffect(() => {
    if (!dragging) return undefined;
    const timer = window.setTimeout(() => setDragging(false), 10_000);
    return () => window.clearTimeout(timer);
  }, [dragging]);

  const agentName = workspace.agentName;
  const fresh = engine.conversation.length === 0 && engine.attachments.length === 0;
  const orbSize = Math.round(
    kioskOrbSize(size.width, size.height) * (dragging ? DRAG_ORB_SCALE : 1),
  );
  const glow = dragging ? 0.7 : (GLOW[engine.state] ?? 0.25);
  const processingLine =
    engine.state === "processing" && !engine.response ? engine.activity || "Pensando" : null;
  const listenFromOrb = () => {
    if (engine.state === "idle") void engine.startListening();
  };
  const askAgain = (attachment: NewAttachment) => engine.attachFile(attachment);
  const Mounts = page.mounts ?? {};

  return (
    <main
      className={`relative flex min-h-screen flex-col ${
        page.dark ? "bg-zinc-950 text-zinc-100" : "bg-zinc-50 text-zinc-900"
      }`}
    >
      <ConnectionBubble />
      {props.inHost && Mounts.KioskActionSocket && <Mounts.KioskActionSocket />}
      {props.inHost && Mounts.DesktopConfirmDialog && <Mounts.DesktopConfirmDialog />}
      {props.inHost && Mounts.DesktopSettingsPanel && (
        <Mounts.DesktopSettingsPanel
          theme={{
            dark: page.dark,
            toggleDark: page.toggleDark,
            themeId: page.themeId,
            setTheme: page.setTheme,
          }}
        />
      )}

      <header className="flex items-center gap-3 px-5 py-4">
        <p className="flex-1 truncate text-sm font-semibold">{workspace.name}</p>
        <VoiceMuteSwitch />
        <button
          type="button"
          onClick={page.onLoginRequest}
          className="rounded-full bg-black/5 px-4 py-1.5 text-sm font-medium hover:bg-black/10 dark:bg-white/10 dark:hover:bg-white/15"
        >
          Iniciar sesión
        </button>
      </header>
      {muteNotice && (
        <p
          role="status"
          className="mx-auto rounded-full bg-black/70 px-4 py-1.5 text-xs text-white"
        >
          {muteNotice}
        </p>
      )}

      <section className="flex flex-1 flex-col items-center gap-4 px-4 pb-4">
        {fresh && (
          <div className="mt-4 text-center">
            <p className="text-xs font-semibold tracking-[0.2em] opacity-70">
              {timeOfDayGreeting(props.now()).toUpperCase()}
            </p>
            <h1 className="mt-1 text-2xl font-semibold">Hola, soy {agentName || "el asistente"}</h1>
          </div>
        )}

        <div className="relative flex flex-col items-center justify-center py-2">
          <OrbGlow size={orbSize} opacity={glow} />
          <BrandOrb
            size={orbSize}
            state={engine.state}
            getAmplitude={engine.getAmplitude}
            onClick={listenFromOrb}
            title="Hablar"
            fallbackLetter={(agentName || "A").slice(0, 1).toUpperCase()}
          />
          {dragging && (
            <p className="mt-3 rounded-full bg-accent px-4 py-1.5 text-sm text-white">
              Suéltalo aquí
            </p>
          )}
        </div>

        <div className="w-full max-w-2xl flex-1 overflow-y-auto">
          {hasTurns(engine.conversation) ? (
            <>
              <VoiceConversation
                turns={voiceTurns(engine.conversation)}
                onPreviewAttachment={(chip) => {
                  const found = findAttachment(engine, chip.name);
                  if (found) setPreview(found);
                }}
              />
              {processingLine && (
                <p role="status" className="mt-3 text-sm italic opacity-70">
                  {processingLine}
                </p>
              )}
            </>
          ) : (
            <p role="status" aria-live="polite" className="text-center text-sm opacity-80">
              {kioskHint({ ...engine, agentName })}
            </p>
          )}
        </div>

        {fileNotice && (
          <p
            role="alert"
            className="rounded-xl bg-red-500/10 px-4 py-2 text-sm text-red-700 dark:text-red-300"
          >
            {fileNotice}
          </p>
        )}

        {engine.attachments.length > 0 && (
          <ul aria-label="Adjuntos" className="flex w-full max-w-2xl flex-wrap gap-2">
            {engine.attachments.map((attachment) => (
              <li key={attachment.id}>
                <button
                  type="button"
                  onClick={() => setPreview(attachment)}
                  className="rounded-full border border-zinc-300 px-3 py-1 text-xs dark:border-zinc-700"
                >
                  {attachment.name}
                </button>
              </li>
            ))}
          </ul>
        )}

        <KioskInputBar
          processing={engine.state === "processing"}
          hasAttachments={engine.attachments.length > 0}
          think={props.think}
          onToggleThink={props.toggleThink}
          onSend={(text) => void engine.sendText(text)}
          onPick={onPicked}
        />
        <button
          type="button"
          onClick={() => setToolsOpen(true)}
          className="text-sm font-medium text-accent underline-offset-4 hover:underline"
        >
          Herramientas rápidas
        </button>
      </section>

      {toolsOpen && (
        <QuickToolsSheet
          scenes={props.scenes}
          devices={props.devices}
          calls={props.tools}
          onClose={() => setToolsOpen(false)}
        />
      )}
      {preview && (
        <AttachmentPreview
          attachment={preview}
          onClose={() => setPreview(null)}
          onAskAgain={askAgain}
        />
      )}
      {clipboard !== null && (
        <ClipboardAssistant text={clipboard} onClose={() => setClipboard(null)} />
      )}
    </main>
  );
}
