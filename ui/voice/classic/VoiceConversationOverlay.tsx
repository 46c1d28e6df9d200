// "Conversación por voz": the full-screen overlay over the classic chat that talks hands-free until
// "Terminar". The loop itself is VoiceConversation's; this binds it to the page and the busy registry.
import { AudioLines } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useModalFocus } from "../../shell/focus";
import { useVoiceBusySource } from "../VoiceBusyProvider";
import { pageClassicVoiceDeps } from "./classicVoice";
import { VoiceConversation, type ConversationDeps, type ConversationState } from "./conversation";
import { every, openRoomMeter } from "./pageConversation";

export const VOICE_CONVERSATION_SOURCE = "voice-conversation";

export const CONVERSATION_TEXTS: Record<ConversationState, { shown: string; busy: string }> = {
  idle: { shown: "Iniciando...", busy: "Conversación por voz" },
  calibrating: { shown: "Calibrando micrófono...", busy: "Calibrando" },
  listening: { shown: "Escuchando...", busy: "Escuchando" },
  processing: { shown: "Procesando...", busy: "Pensando" },
  responding: { shown: "Respondiendo...", busy: "Respondiendo" },
};

export interface VoiceConversationOverlayProps {
  onClose(): void;
  sendMessage(text: string, voice: string, onAudio: (chunk: string) => void): Promise<void>;
  addToQueue(chunk: string): void;
  isPlaying: boolean;
  stopTTS(): void;
  setOnQueueEmpty(callback: (() => void) | null): void;
  markStreamFinished(): void;
  voiceId: string;
  /** Stand-ins for the microphone, meter, timers and transcription. */
  deps?: Partial<ConversationDeps>;
}

export function VoiceConversationOverlay(props: VoiceConversationOverlayProps) {
  const [state, setState] = useState<ConversationState>("idle");
  const [transcript, setTranscript] = useState("");
  const latest = useRef(props);
  latest.current = props;
  const conversation = useRef<VoiceConversation | null>(null);
  const overlay = useRef<HTMLDivElement>(null);
  const end = useRef<HTMLButtonElement>(null);
  // Escape ends the conversation the way "Terminar" does, so the microphone never stays open.
  useModalFocus(overlay, { onClose: () => conversation.current?.close(), initial: end });

  useEffect(() => {
    const now = latest.current;
    const running = new VoiceConversation({
      ...pageClassicVoiceDeps,
      openMeter: openRoomMeter,
      every,
      now: () => performance.now(),
      queue: {
        addToQueue: (chunk) => latest.current.addToQueue(chunk),
        isPlaying: () => latest.current.isPlaying,
        stop: () => latest.current.stopTTS(),
        setOnQueueEmpty: (callback) => latest.current.setOnQueueEmpty(callback),
        markStreamFinished: () => latest.current.markStreamFinished(),
      },
      sendMessage: (text, voice, onAudio) => latest.current.sendMessage(text, voice, onAudio),
      voiceId: now.voiceId,
      onState: setState,
      onTranscript: setTranscript,
      onClose: () => latest.current.onClose(),
      ...now.deps,
    });
    conversation.current = running;
    void running.open();
    return () => running.dispose();
  }, []);

  const texts = CONVERSATION_TEXTS[state];
  useVoiceBusySource(VOICE_CONVERSATION_SOURCE, texts.busy, state !== "idle", () =>
    conversation.current?.close(),
  );

  return (
    <div
      ref={overlay}
      role="dialog"
      aria-modal="true"
      aria-label="Conversación por voz"
      tabIndex={-1}
      data-conversation={state}
      className="fixed inset-0 z-50 flex flex-col items-center justify-center gap-6 bg-vel-surface p-6 text-center"
    >
      <h2 className="text-lg font-semibold text-vel-text-primary">Conversación por voz</h2>
      <AudioLines
        aria-hidden
        className={`h-16 w-16 text-accent ${state === "listening" ? "animate-pulse" : ""}`}
      />
      <p role="status" className="text-base text-vel-text-secondary">
        {texts.shown}
      </p>
      {transcript && (
        <p className="max-w-xl whitespace-pre-wrap text-base text-vel-text-primary">{transcript}</p>
      )}
      <button
        ref={end}
        type="button"
        onClick={() => conversation.current?.close()}
        className="rounded-vel-md bg-red-600 px-6 py-2 font-medium text-white hover:bg-red-700"
      >
        Terminar
      </button>
    </div>
  );
}
