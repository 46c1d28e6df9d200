// The classic voice stage that the kiosk and the landing share: the orb with its glow, the spoken
// conversation or the hint under it, a file that could not be read, the files waiting to be asked
// about, and the sheets a file or the clipboard opens over the page. Each page keeps its own top,
// greeting, text bar and engine; this holds what both show the same way.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { ClipboardAssistant, VoiceConversation } from "../../chat";
import type { FileIntent } from "../../desktop";
import type { VoiceAttachment, VoiceEngineOperations, VoiceEngineState } from "../../voice";
import { useFleeting } from "../kit";
import { BrandOrb, OrbGlow } from "../orbs";
import { AttachmentPreview } from "./AttachmentPreview";
import {
  attachDesktopFile,
  classicFileNotice,
  readPickedFile,
  type FileReaders,
  type FileTarget,
  type NewAttachment,
} from "./desktopFiles";
import { findAttachment, hasTurns, voiceTurns } from "./kioskEngine";
import { DRAG_ORB_SCALE, kioskHint } from "./kioskRules";

export const FILE_NOTICE_MS = 6000;

// A drag that never ends on this window (dropped elsewhere) must not leave the orb enlarged.
const DRAG_FORGET_MS = 10_000;

const GLOW: Record<string, number> = {
  idle: 0.25,
  listening: 0.55,
  processing: 0.4,
  speaking: 0.45,
};

type Preview = Omit<VoiceAttachment, "id">;

/** What the stage shows of the page's files: a drag over the window, a notice, a preview. */
export interface VoiceStageFiles {
  dragging: boolean;
  setDragging(over: boolean): void;
  fileNotice: string | null;
  preview: Preview | null;
  setPreview(preview: Preview | null): void;
  clipboard: string | null;
  setClipboard(text: string | null): void;
  /** A file the desktop handed over. */
  onFile(intent: FileIntent): void;
  /** A file chosen in the text bar's picker. */
  onPick(file: File): void;
  /** «Preguntar otra vez» in the preview. */
  askAgain(attachment: NewAttachment): void;
}

/** The files, drag and sheets of a stage whose engine is `target` (read afresh on each file). */
export function useVoiceStageFiles(target: FileTarget, readers: FileReaders): VoiceStageFiles {
  const [dragging, setDragging] = useState(false);
  const [clipboard, setClipboard] = useState<string | null>(null);
  const [preview, setPreview] = useState<Preview | null>(null);
  const [fileNotice, setFileNotice] = useFleeting<string>(FILE_NOTICE_MS);
  const latest = useRef(target);
  latest.current = target;

  useEffect(() => {
    if (!dragging) return undefined;
    const timer = window.setTimeout(() => setDragging(false), DRAG_FORGET_MS);
    return () => window.clearTimeout(timer);
  }, [dragging]);

  const onFile = useCallback(
    (intent: FileIntent) => {
      attachDesktopFile(intent, latest.current, readers).catch((error: unknown) =>
        setFileNotice(classicFileNotice(error, "read", intent.name)),
      );
    },
    [readers, setFileNotice],
  );
  const onPick = useCallback(
    (file: File) => {
      readPickedFile(file, readers.extractPdf).then(
        (attachment) => latest.current.attachFile(attachment),
        (error: unknown) => setFileNotice(classicFileNotice(error, "attach", file.name)),
      );
    },
    [readers, setFileNotice],
  );
  const askAgain = useCallback((attachment: NewAttachment) => {
    latest.current.attachFile(attachment);
  }, []);

  return {
    dragging,
    setDragging,
    fileNotice,
    preview,
    setPreview,
    clipboard,
    setClipboard,
    onFile,
    onPick,
    askAgain,
  };
}

type StageVoice = Pick<
  VoiceEngineState,
  | "state"
  | "conversation"
  | "attachments"
  | "response"
  | "activity"
  | "transcript"
  | "wakeActive"
  | "wakeMethod"
> &
  Pick<VoiceEngineOperations, "getAmplitude">;

export interface VoiceStageProps {
  voice: StageVoice;
  files: VoiceStageFiles;
  agentName: string;
  /** The orb's size before a drag enlarges it. */
  orbSize: number;
  onOrb(): void;
  /** Shown over the orb while nothing has been said or attached yet. */
  greeting: ReactNode;
  /** Notices under the orb, after «Suéltalo aquí». */
  orbNotice?: ReactNode;
  /** Shown under the conversation (the landing's sources). */
  afterConversation?: ReactNode;
  /** Any change plays the orb's short pulse. */
  pulseTrigger?: unknown;
  /** True where the conversation scrolls inside the stage rather than with the page. */
  scrollsConversation?: boolean;
}

/** The stage itself; the page puts its text bar after it, inside the same column. */
export function VoiceStage(props: VoiceStageProps) {
  const { voice, files, agentName } = props;
  const fresh = voice.conversation.length === 0 && voice.attachments.length === 0;
  const orbSize = Math.round(props.orbSize * (files.dragging ? DRAG_ORB_SCALE : 1));
  const glow = files.dragging ? 0.7 : (GLOW[voice.state] ?? 0.25);
  const processingLine =
    voice.state === "processing" && !voice.response ? voice.activity || "Pensando" : null;

  return (
    <>
      {fresh && props.greeting}

      <div className="relative flex flex-col items-center justify-center py-2">
        <OrbGlow size={orbSize} opacity={glow} />
        <BrandOrb
          size={orbSize}
          state={voice.state}
          getAmplitude={voice.getAmplitude}
          onClick={props.onOrb}
          title="Hablar"
          pulseTrigger={props.pulseTrigger}
          fallbackLetter={(agentName || "A").slice(0, 1).toUpperCase()}
        />
        {files.dragging && (
          <p className="mt-3 rounded-full bg-accent px-4 py-1.5 text-sm text-white">
            Suéltalo aquí
          </p>
        )}
        {props.orbNotice}
      </div>

      <div
        className={`w-full max-w-2xl flex-1${props.scrollsConversation ? " overflow-y-auto" : ""}`}
      >
        {hasTurns(voice.conversation) ? (
          <>
            <VoiceConversation
              turns={voiceTurns(voice.conversation)}
              onPreviewAttachment={(chip) => {
                const found = findAttachment(voice, chip.name);
                if (found) files.setPreview(found);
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
        {props.afterConversation}
      </div>

      {files.fileNotice && (
        <p
          role="alert"
          className="rounded-xl bg-red-500/10 px-4 py-2 text-sm text-red-700 dark:text-red-300"
        >
          {files.fileNotice}
        </p>
      )}

      {voice.attachments.length > 0 && (
        <ul aria-label="Adjuntos" className="flex w-full max-w-2xl flex-wrap gap-2">
          {voice.attachments.map((attachment) => (
            <li key={attachment.id}>
              <button
                type="button"
                onClick={() => files.setPreview(attachment)}
                className="rounded-full border border-zinc-300 px-3 py-1 text-xs dark:border-zinc-700"
              >
                {attachment.name}
              </button>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

/** The preview and the clipboard assistant, over the whole page. */
export function VoiceStageSheets({ files }: { files: VoiceStageFiles }) {
  return (
    <>
      {files.preview && (
        <AttachmentPreview
          attachment={files.preview}
          onClose={() => files.setPreview(null)}
          onAskAgain={files.askAgain}
        />
      )}
      {files.clipboard !== null && (
        <ClipboardAssistant text={files.clipboard} onClose={() => files.setClipboard(null)} />
      )}
    </>
  );
}
