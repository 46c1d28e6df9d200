// The main window's voice engine for every screen below it: the voice busy registry suspends it while
// another source talks, the desktop's hotkeys and notifications reach it as window events, and the
// island mirrors it.
import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { PAGE_EVENTS } from "../desktop";
import { dictationOnIsland } from "./dictation/pageDictation";
import {
  AMPLITUDE_EVERY_MS,
  amplitudeDue,
  islandStateOf,
  pageIsland,
  showsLevel,
  type IslandLink,
} from "./engine/island";
import type { EngineStage } from "./engine/port";
import { useVoiceEngine, type VoiceEngineOptions } from "./engine/useVoiceEngine";
import { MicrophoneProblemNotice } from "./MicrophoneProblemNotice";
import { useReportVoiceEngine, useVoiceBusyState } from "./VoiceBusyProvider";
import { VoiceContext, type Voice } from "./voiceEngine";

/** The event the notifications raise for a spoken notice. */
export const VOICE_ANNOUNCE_EVENT = "voice-announce";

export interface VoiceProviderProps {
  children?: ReactNode;
  /** The island window; the host's by default. */
  island?: IslandLink;
  /** The stage's voice commands; none by default. */
  stage?: EngineStage;
  /** The microphone, for tests. */
  microphone?: VoiceEngineOptions["microphone"];
}

const textOf = (detail: unknown, key: string): string => {
  const value =
    typeof detail === "object" && detail !== null
      ? (detail as Record<string, unknown>)[key]
      : undefined;
  return typeof value === "string" ? value : "";
};

export function VoiceProvider({
  children,
  island = pageIsland,
  stage,
  microphone,
}: VoiceProviderProps) {
  const busy = useVoiceBusyState();
  const externalBusy = useRef(busy.externalBusy);
  externalBusy.current = busy.externalBusy;
  const [think, setThink] = useState(false);
  const engine = useVoiceEngine({
    canAcceptWake: () => !externalBusy.current,
    suspended: busy.externalBusy,
    think,
    stage,
    microphone,
  });
  const latest = useRef(engine);
  latest.current = engine;
  useReportVoiceEngine(engine.state, engine.interrupt);

  // The desktop's hotkeys, read-aloud and spoken notifications.
  useEffect(() => {
    const on = (name: string, handler: (detail: unknown) => void) => {
      const listener = (event: Event) => handler((event as CustomEvent<unknown>).detail);
      window.addEventListener(name, listener);
      return () => window.removeEventListener(name, listener);
    };
    const stops = [
      on(PAGE_EVENTS.hotkeyMic, () => latest.current.talkHotkey()),
      on(PAGE_EVENTS.hotkeyConversation, () => {
        const voice = latest.current;
        voice.setConversationMode(!voice.conversationMode);
      }),
      on(PAGE_EVENTS.readAloud, (detail) => {
        const text = textOf(detail, "text");
        if (text.trim()) void latest.current.readAloud(text);
      }),
      on(VOICE_ANNOUNCE_EVENT, (detail) => {
        const text = textOf(detail, "text");
        if (!text.trim()) return;
        const audio = textOf(detail, "audioDataB64");
        latest.current.announceExternal({
          label: textOf(detail, "label") || "Asistente",
          text,
          audioDataB64: audio || null,
        });
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, []);

  useIslandMirror(engine, island);

  const voice: Voice = useMemo(() => ({ ...engine, think, setThink }), [engine, think]);
  return (
    <VoiceContext.Provider value={voice}>
      {children}
      <MicrophoneProblemNotice />
    </VoiceContext.Provider>
  );
}

function useIslandMirror(engine: ReturnType<typeof useVoiceEngine>, island: IslandLink) {
  const { state, transcript, response, activity, onAudioBlock, getAmplitude } = engine;
  const shown = useRef({ state, captions: { oye: transcript, dice: response, hace: activity } });
  shown.current = { state, captions: { oye: transcript, dice: response, hace: activity } };

  useEffect(() => {
    island.state(dictationOnIsland() ?? islandStateOf(state));
    if (showsLevel(state)) island.reposition();
  }, [island, state]);

  useEffect(() => {
    island.voz({ oye: transcript, dice: response, hace: activity });
  }, [island, transcript, response, activity]);

  useEffect(
    () =>
      island.onHello(() => {
        island.state(dictationOnIsland() ?? islandStateOf(shown.current.state));
        island.voz(shown.current.captions);
        island.mainVisibility();
      }),
    [island],
  );

  // The level goes out on the microphone's audio clock, which keeps time in a hidden window; without
  // an open microphone (a text read aloud) a page timer stands in.
  useEffect(() => {
    if (!showsLevel(state)) return;
    // Each clock keeps its own last time: the two do not count from the same start.
    const last = { audio: null as number | null, page: null as number | null };
    let lastBlock = -Infinity;
    const pump = (clock: "audio" | "page", at: number) => {
      if (!amplitudeDue(last[clock], at)) return;
      last[clock] = at;
      island.amplitude(getAmplitude());
    };
    onAudioBlock((at) => {
      lastBlock = performance.now();
      pump("audio", at);
    });
    const timer = window.setInterval(() => {
      if (performance.now() - lastBlock > 100) pump("page", performance.now());
    }, AMPLITUDE_EVERY_MS);
    return () => {
      onAudioBlock(null);
      window.clearInterval(timer);
    };
  }, [island, state, onAudioBlock, getAmplitude]);
}
