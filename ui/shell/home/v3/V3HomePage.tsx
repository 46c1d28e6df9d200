// The v3 design's home: the date and the silence at the top, the orb in the middle with one
// status under it, the text bar below, and the nightly run's dialog over it while that lasts.
import { useCallback, useEffect, useMemo, useRef, useState, type RefObject } from "react";
import { openExternal } from "../../../desktop";
import type { NceStatus } from "../../notifications";
import { CanvasOrb } from "../../orbs";
import type { SilentMode, Voice } from "../../../voice";
import { HOST_FILE_READERS, type FileReaders } from "../../front";
import { AnswerFileCard, FILE_CARD_CALLS, type FileCardCalls } from "./AnswerFileCard";
import { HomeChatBar } from "./HomeChatBar";
import { RemPhaseDialog } from "./RemPhaseDialog";
import { SilenceDialog } from "./SilenceDialog";
import { useV3Home } from "./useV3Home";
import {
  answerFiles,
  conversationLabel,
  firstName,
  homeDateLine,
  homeMode,
  idleHeading,
  idleHint,
  lastUserText,
  linkSummary,
  liveText,
  orbPlacement,
  type HomeMode,
} from "./v3Home";

export interface V3HomePageProps {
  nombre: string;
  agente: string;
  nce: NceStatus;
  silencio: SilentMode;
  /** Opens chat; with a question, the chat page puts it into its input. */
  onChat(question?: string): void;
}

/** What the page runs on besides the voice engine; each has the program's own default. */
export interface V3HomeDeps {
  readers?: FileReaders;
  fileCalls?: FileCardCalls;
  now?: () => Date;
}

const isoDay = (date: Date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;

/** The engine's level as a ref the canvas orb reads each frame. */
function useLevel(voice: Voice): RefObject<number | null> {
  const latest = useRef(voice);
  latest.current = voice;
  return useMemo(
    () => ({
      get current() {
        return latest.current.getAmplitude();
      },
    }),
    [],
  );
}

export function createV3HomePage(deps: V3HomeDeps = {}) {
  const { readers = HOST_FILE_READERS, fileCalls = FILE_CARD_CALLS, now = () => new Date() } = deps;

  function Page({ nombre, agente, nce, silencio, onChat }: V3HomePageProps) {
    const home = useV3Home(readers);
    const { voice } = home;
    const level = useLevel(voice);
    const [silenceOpen, setSilenceOpen] = useState(false);
    const [remHidden, setRemHidden] = useState(false);
    // Sent to the background until this run ends; the next run shows the dialog again.
    useEffect(() => {
      if (!nce.isRunning) setRemHidden(false);
    }, [nce.isRunning]);
    const hideRem = useCallback(() => setRemHidden(true), []);
    const closeSilence = useCallback(() => setSilenceOpen(false), []);

    const mode = homeMode(voice.state, voice.response);
    const remShown = nce.isRunning && !remHidden;
    const orb = orbPlacement({
      mode,
      windowHeight: home.windowHeight,
      speaking: voice.state === "speaking",
      nceRunning: nce.isRunning,
      nceShown: remShown,
      silent: silencio.engaged,
      dragging: home.dragging,
    });
    const label = conversationLabel(voice.state, voice.conversationMode);
    const today = now();

    return (
      <div className="absolute inset-0 overflow-hidden font-v3">
        <header className="absolute inset-x-0 top-0 flex items-center justify-between px-8 py-5">
          <time dateTime={isoDay(today)} className="text-sm" style={{ color: "var(--tx3)" }}>
            {homeDateLine(today)}
          </time>
          {!silencio.engaged && (
            <button type="button" className="cf-btn" onClick={() => setSilenceOpen(true)}>
              Silencio
            </button>
          )}
        </header>

        <button
          type="button"
          aria-label={`Hablar con ${agente}`}
          data-mood={orb.mood}
          onClick={home.touchOrb}
          className="absolute left-1/2 -translate-x-1/2 rounded-full transition-[top,width,height,opacity] duration-500"
          style={{ top: orb.top, width: orb.size, height: orb.size, opacity: orb.opacity }}
        >
          <CanvasOrb mode={orb.mood} nivel={level} className="h-full w-full" />
        </button>

        <section
          aria-label="Estado"
          className="absolute inset-x-0 bottom-28 mx-auto flex w-[min(640px,calc(100%-32px))] flex-col items-center gap-2 text-center"
          style={{ top: orb.statusTop }}
        >
          {label && (
            <p className="text-xs font-medium" style={{ color: "var(--vi-tx)" }}>
              {label}
            </p>
          )}
          <HomeStatus
            mode={mode}
            voice={voice}
            heading={idleHeading(firstName(nombre), home.awakened)}
            onChat={() => onChat()}
            onNotice={home.showNotice}
            fileCalls={fileCalls}
          />
          {home.endText && (
            <p role="status" className="text-xs" style={{ color: "var(--tx3)" }}>
              {home.endText}
            </p>
          )}
          {home.notice && (
            <p
              role="status"
              className="rounded-full px-3 py-1 text-xs"
              style={{ background: "rgba(var(--velo), 0.08)", color: "var(--tx2)" }}
            >
              {home.notice}
            </p>
          )}
        </section>
        <p className="sr-only" aria-live="polite">
          {liveText(voice.state, voice.response, agente)}
        </p>

        <div className="absolute inset-x-0 bottom-6 px-4">
          <HomeChatBar
            agente={agente}
            attachments={voice.attachments}
            onRemove={voice.removeAttachment}
            onPick={home.pick}
            onSend={home.send}
            conversationMode={voice.conversationMode}
            onPlatica={home.togglePlatica}
            think={voice.think}
            onThink={home.toggleThink}
            dragging={home.dragging}
          />
        </div>

        {remShown && <RemPhaseDialog nce={nce} onBackground={hideRem} />}
        {silenceOpen && <SilenceDialog engage={silencio.engage} onClose={closeSilence} />}
      </div>
    );
  }
  Page.displayName = "V3HomePage";
  return Page;
}

interface HomeStatusProps {
  mode: HomeMode;
  voice: Voice;
  heading: string;
  onChat(): void;
  onNotice(text: string): void;
  fileCalls: FileCardCalls;
}

function HomeStatus({ mode, voice, heading, onChat, onNotice, fileCalls }: HomeStatusProps) {
  const asked = lastUserText(voice.conversation, voice.transcript);
  switch (mode) {
    case "idle":
      return (
        <>
          <h1 className="fd text-2xl" style={{ color: "var(--tx1)" }}>
            {heading}
          </h1>
          <p className="text-sm" style={{ color: "var(--tx3)" }}>
            {idleHint(voice.attachments)}
          </p>
        </>
      );
    case "listening":
      return (
        <>
          <p className="fd text-xl" style={{ color: "var(--tx1)" }}>
            {voice.conversationMode ? "Plática · te escucho" : "Te escucho"}
          </p>
          <p className="text-base" style={{ color: "var(--tx2)" }}>
            {voice.transcript}
            <span
              aria-hidden
              className="ml-0.5 inline-block h-4 w-0.5 animate-pulse align-middle motion-reduce:animate-none"
              style={{ background: "var(--tx2)" }}
            />
          </p>
        </>
      );
    case "thinking":
      return (
        <>
          {asked && (
            <p className="text-base" style={{ color: "var(--tx2)" }}>
              «{asked}»
            </p>
          )}
          <p className="text-sm italic" style={{ color: "var(--tx3)" }}>
            {voice.activity}
          </p>
        </>
      );
    case "answering":
      return (
        <AnswerView
          voice={voice}
          asked={asked}
          onChat={onChat}
          onNotice={onNotice}
          fileCalls={fileCalls}
        />
      );
  }
}

function AnswerView({
  voice,
  asked,
  onChat,
  onNotice,
  fileCalls,
}: Omit<HomeStatusProps, "mode" | "heading"> & { asked: string }) {
  const idle = voice.state === "idle";
  const files = idle ? answerFiles(voice.conversation) : [];
  const links = linkSummary(voice.artifacts);
  return (
    <div className="flex min-h-0 w-full flex-1 flex-col items-center gap-3">
      {asked && (
        <p className="text-sm" style={{ color: "var(--tx3)" }}>
          {asked}
        </p>
      )}
      <div
        aria-label="Respuesta"
        className="min-h-0 w-full flex-1 overflow-y-auto whitespace-pre-wrap break-words text-base"
        style={{ color: "var(--tx1)" }}
      >
        {voice.response}
      </div>
      {files.length > 0 && (
        <div aria-label="Archivos" className="grid w-full grid-cols-1 gap-2 sm:grid-cols-2">
          {files.map((file, i) => (
            <AnswerFileCard
              key={`${i}-${file.name}`}
              file={file}
              onNotice={onNotice}
              calls={fileCalls}
            />
          ))}
        </div>
      )}
      {links && (
        <div
          aria-label="Enlaces"
          className="flex flex-wrap items-center justify-center gap-2 text-xs"
        >
          <span style={{ color: "var(--tx3)" }}>{links.verb}</span>
          {links.buttons.map((button, i) => (
            <button
              key={`${i}-${button.label}`}
              type="button"
              title={button.label}
              onClick={() => {
                if (button.href) openExternal(button.href);
              }}
              className="max-w-[180px] truncate rounded-full px-3 py-1"
              style={{ background: "rgba(var(--velo), 0.08)", color: "var(--tx2)" }}
            >
              {button.label}
            </button>
          ))}
          {links.more > 0 && <span style={{ color: "var(--tx3)" }}>+{links.more}</span>}
        </div>
      )}
      {idle && (
        <button type="button" className="cf-btn" onClick={onChat}>
          Seguir en el chat
        </button>
      )}
    </div>
  );
}

/** The page with the program's own file readers and downloads. */
export const V3HomePage = createV3HomePage();
