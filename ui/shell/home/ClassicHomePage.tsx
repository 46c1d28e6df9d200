// The classic landing: the assistant's orb in the middle with a one-line heading over it, the
// spoken conversation, the files that came from the desktop and a text bar; the first landing
// after the first-run ritual opens with a welcome and a spoken first question.
import { useEffect, useState, type ComponentType } from "react";
import { SourcesPanel } from "../../chat";
import { playRemNotice, useVoice, useVoiceBusyState } from "../../voice";
import { useAssistantConfig } from "../client";
import {
  HOST_FILE_READERS,
  useVoiceStageFiles,
  useWindowSize,
  VoiceStage,
  VoiceStageSheets,
  VoiceTextBar,
  type FileReaders,
} from "../front";
import { NCE_BUSY_LABEL } from "../notifications";
import { HOME_API, type HomeApi } from "./homeApi";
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
    const files = useVoiceStageFiles(voice, readers);
    // A counter beside the text, so a second refusal restarts the notice's time.
    const [busyNotice, setBusyNotice] = useState<{ text: string; at: number } | null>(null);

    useEffect(() => {
      if (!busyNotice) return undefined;
      const timer = window.setTimeout(() => setBusyNotice(null), BUSY_NOTICE_MS);
      return () => window.clearTimeout(timer);
    }, [busyNotice]);
    useHomeEvents({
      onFile: files.onFile,
      onDragOver: files.setDragging,
      onClipboard: files.setClipboard,
    });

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

          <VoiceStage
            voice={voice}
            files={files}
            agentName={agentName}
            orbSize={homeOrbSize(size.width, size.height)}
            onOrb={onOrb}
            pulseTrigger={busyNotice?.at ?? 0}
            greeting={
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
            }
            orbNotice={
              busyNotice && (
                <p
                  role="status"
                  className="mt-3 rounded-full bg-black/70 px-4 py-1.5 text-xs text-white"
                >
                  {busyNotice.text}
                </p>
              )
            }
            afterConversation={
              voice.artifacts.length > 0 && (
                <div className="mt-3">
                  <SourcesPanel links={voice.artifacts} />
                </div>
              )
            }
          />

          <VoiceTextBar
            processing={voice.state === "processing"}
            hasAttachments={voice.attachments.length > 0}
            think={voice.think}
            onToggleThink={() => voice.setThink(!voice.think)}
            conversation={{
              on: voice.conversationMode,
              onToggle: () => voice.setConversationMode(!voice.conversationMode),
            }}
            onSend={onSend}
            onPick={files.onPick}
            line={line}
            attachTitle="Adjuntar archivo (imagen, PDF, texto)"
            thinkTitle="Pensamiento profundo"
            pickerTestId="home-file-picker"
          />
        </section>

        <VoiceStageSheets files={files} />
      </div>
    );
  }
  Page.displayName = "ClassicHomePage";
  return Page;
}

/** The landing with the program's own box calls, file readers and busy sound. */
export const ClassicHomePage = createClassicHomePage();
