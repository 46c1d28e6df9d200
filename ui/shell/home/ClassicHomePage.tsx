// The classic landing: the assistant's orb in the middle with a one-line heading over it, the
// spoken conversation, the files that came from the desktop and a text bar; the first landing
// after the first-run ritual opens with a welcome and a spoken first question.
import { useCallback, useEffect, useRef, useState, type ComponentType } from "react";
import { ClipboardAssistant, SourcesPanel, VoiceConversation } from "../../chat";
import type { FileIntent } from "../../desktop";
import { playRemNotice, useVoice, useVoiceBusyState, type VoiceAttachment } from "../../voice";
import { useAssistantConfig } from "../client";
import {
  AttachmentPreview,
  attachDesktopFile,
  classicFileNotice,
  DRAG_ORB_SCALE,
  FILE_NOTICE_MS,
  findAttachment,
  hasTurns,
  HOST_FILE_READERS,
  kioskHint,
  readPickedFile,
  useWindowSize,
  voiceTurns,
  type FileReaders,
  type NewAttachment,
} from "../front";
import { useFleeting } from "../kit";
import { NCE_BUSY_LABEL } from "../notifications";
import { BrandOrb, OrbGlow } from "../orbs";
import { HOME_API, type HomeApi } from "./homeApi";
import { HomeInputBar } from "./HomeInputBar";
import {
  barLine,
  BUSY_NOTICE_MS,
  DEFAULT_HEADING,
  headingLead,
  homeOrbSize,
  learningPill,
} from "./landingRules";
import { useFirstRunWelcome } from "./useFirstRunWelcome";
import { useHomeEvents } from "./useHomeEvents";
import { useLearningProgress } from "./useLearningProgress";
import { WelcomeLayer } from "./WelcomeLayer";

export interface ClassicHomePageProps {
  /** Opens chat (the heading's "abrir chat"). */
  onStartChat(question?: string): void;
  dark: boolean;
}

/** What the landing runs on; each part has the program's own default. */
export interface ClassicHomeDeps {
  api?: HomeApi;
  readers?: FileReaders;
  /** The sound of a touch refused while another source holds the voice. */
  playBusySound?: () => void;
}

const GLOW: Record<string, number> = {
  idle: 0.25,
  listening: 0.55,
  processing: 0.4,
  speaking: 0.45,
};

// A drag that never ends on this window (dropped elsewhere) must not leave the orb enlarged.
const DRAG_FORGET_MS = 10_000;

export function createClassicHomePage(
  deps: ClassicHomeDeps = {},
): ComponentType<ClassicHomePageProps> {
  const { api = HOME_API, readers = HOST_FILE_READERS, playBusySound = playRemNotice } = deps;

  function Page({ onStartChat, dark }: ClassicHomePageProps) {
    const voice = useVoice();
    const busy = useVoiceBusyState();
    const { config } = useAssistantConfig();
    const agentName = config.name;
    const welcome = useFirstRunWelcome(api);
    const memories = useLearningProgress(api);
    const size = useWindowSize();
    const [dragging, setDragging] = useState(false);
    const [clipboard, setClipboard] = useState<string | null>(null);
    const [preview, setPreview] = useState<Omit<VoiceAttachment, "id"> | null>(null);
    const [fileNotice, setFileNotice] = useFleeting<string>(FILE_NOTICE_MS);
    // A counter beside the text, so a second refusal restarts the notice's time.
    const [busyNotice, setBusyNotice] = useState<{ text: string; at: number } | null>(null);

    useEffect(() => {
      if (!busyNotice) return undefined;
      const timer = window.setTimeout(() => setBusyNotice(null), BUSY_NOTICE_MS);
      return () => window.clearTimeout(timer);
    }, [busyNotice]);
    useEffect(() => {
      if (!dragging) return undefined;
      const timer = window.setTimeout(() => setDragging(false), DRAG_FORGET_MS);
      return () => window.clearTimeout(timer);
    }, [dragging]);

    const latest = useRef(voice);
    latest.current = voice;
    const onFile = useCallback(
      (intent: FileIntent) => {
        attachDesktopFile(intent, latest.current, readers).catch((error: unknown) =>
          setFileNotice(classicFileNotice(error, "read", intent.name)),
        );
      },
      [setFileNotice],
    );
    const onPick = (file: File) => {
      readPickedFile(file, readers.extractPdf).then(
        (attachment) => latest.current.attachFile(attachment),
        (error: unknown) => setFileNotice(classicFileNotice(error, "attach", file.name)),
      );
    };
    useHomeEvents({ onFile, onDragOver: setDragging, onClipboard: setClipboard });

    /** True when another source holds the voice: the touch only tells so. */
    const refusedAsBusy = () => {
      if (!busy.externalBusy) return false;
      setBusyNotice((before) => ({
        text: busy.busyLabel || NCE_BUSY_LABEL,
        at: (before?.at ?? 0) + 1,
      }));
      playBusySound();
      return true;
    };
    const onOrb = () => {
      if (refusedAsBusy()) return;
      if (voice.state === "idle") void voice.startListening();
    };
    const onSend = (text: string) => {
      if (refusedAsBusy()) return false;
      void voice.sendText(text);
      return true;
    };
    const askAgain = (attachment: NewAttachment) => voice.attachFile(attachment);

    const fresh = voice.conversation.length === 0 && voice.attachments.length === 0;
    const orbSize = Math.round(
      homeOrbSize(size.width, size.height) * (dragging ? DRAG_ORB_SCALE : 1),
    );
    const glow = dragging ? 0.7 : (GLOW[voice.state] ?? 0.25);
    const processingLine =
      voice.state === "processing" && !voice.response ? voice.activity || "Pensando" : null;
    const line = barLine({
      conversationMode: voice.conversationMode,
      idle: voice.state === "idle",
      wakeActive: voice.wakeActive,
      wakeMethod: voice.wakeMethod,
      agentName,
    });

    return (
      <div
        className={`relative flex h-full min-h-full flex-col overflow-y-auto ${
          dark ? "bg-zinc-950 text-zinc-100" : "bg-zinc-50 text-zinc-900"
        }`}
      >
        {welcome.texts && <WelcomeLayer texts={welcome.texts} layer={welcome.layer} />}

        <section className="flex flex-1 flex-col items-center gap-4 px-4 pb-6 pt-6">
          {memories !== null && (
            <p
              role="status"
              className="rounded-full bg-accent-light px-4 py-1.5 text-xs font-medium text-accent-light-fg"
            >
              {learningPill(memories)}
            </p>
          )}

          {fresh && (
            <div className="mt-4 text-center">
              <h1 className="text-2xl font-semibold">
                {welcome.texts?.question ?? DEFAULT_HEADING}
              </h1>
              <p className="mt-2 text-sm opacity-70">
                {headingLead(agentName, voice.wakeActive)}
                <button
                  type="button"
                  onClick={() => onStartChat()}
                  className="font-medium text-accent underline-offset-4 hover:underline"
                >
                  abrir chat
                </button>
              </p>
            </div>
          )}

          <div className="relative flex flex-col items-center justify-center py-2">
            <OrbGlow size={orbSize} opacity={glow} />
            <BrandOrb
              size={orbSize}
              state={voice.state}
              getAmplitude={voice.getAmplitude}
              onClick={onOrb}
              title="Hablar"
              pulseTrigger={busyNotice?.at ?? 0}
              fallbackLetter={(agentName || "A").slice(0, 1).toUpperCase()}
            />
            {dragging && (
              <p className="mt-3 rounded-full bg-accent px-4 py-1.5 text-sm text-white">
                Suéltalo aquí
              </p>
            )}
            {busyNotice && (
              <p
                role="status"
                className="mt-3 rounded-full bg-black/70 px-4 py-1.5 text-xs text-white"
              >
                {busyNotice.text}
              </p>
            )}
          </div>

          <div className="w-full max-w-2xl flex-1">
            {hasTurns(voice.conversation) ? (
              <>
                <VoiceConversation
                  turns={voiceTurns(voice.conversation)}
                  onPreviewAttachment={(chip) => {
                    const found = findAttachment(voice, chip.name);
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
                {kioskHint({ ...voice, agentName })}
              </p>
            )}
            {voice.artifacts.length > 0 && (
              <div className="mt-3">
                <SourcesPanel links={voice.artifacts} />
              </div>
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

          {voice.attachments.length > 0 && (
            <ul aria-label="Adjuntos" className="flex w-full max-w-2xl flex-wrap gap-2">
              {voice.attachments.map((attachment) => (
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

          <HomeInputBar
            processing={voice.state === "processing"}
            hasAttachments={voice.attachments.length > 0}
            think={voice.think}
            onToggleThink={() => voice.setThink(!voice.think)}
            conversationMode={voice.conversationMode}
            onToggleConversation={() => voice.setConversationMode(!voice.conversationMode)}
            onSend={onSend}
            onPick={onPick}
            line={line}
          />
        </section>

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
      </div>
    );
  }
  Page.displayName = "ClassicHomePage";
  return Page;
}

/** The landing with the program's own box calls, file readers and busy sound. */
export const ClassicHomePage = createClassicHomePage();
