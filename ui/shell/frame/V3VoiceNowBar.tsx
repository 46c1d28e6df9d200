import { X } from "lucide-react";
import { useEffect, useState } from "react";
import { useVoice, type Voice } from "../../voice";
import { LISTO_MS, v3NowBarTexts, type V3NowBarMode } from "./nowBar";
import type { TabId } from "./tabs";
import { useAfterAnswer } from "./voiceHooks";

export interface V3VoiceNowBarProps {
  tab: TabId;
  agente: string;
  onInicio(): void;
}

function modeOf(voice: Voice, afterAnswer: boolean): V3NowBarMode | null {
  switch (voice.state) {
    case "listening":
      return "oye";
    case "processing":
      return "piensa";
    case "speaking":
      return "habla";
    case "idle":
      // Between the turns of a conversation the assistant is waiting to hear the next one.
      if (voice.conversationMode) return "oye";
      return afterAnswer ? "listo" : null;
  }
}

/** The voice's turn over the v3 pages, outside the landing tab. */
export function V3VoiceNowBar({ tab, agente, onInicio }: V3VoiceNowBarProps) {
  const voice = useVoice();
  const afterAnswer = useAfterAnswer(voice.state, voice.response, LISTO_MS);
  const mode = modeOf(voice, afterAnswer);
  const [closed, setClosed] = useState(false);
  useEffect(() => setClosed(false), [mode]);

  if (tab === "landing" || mode === null || closed) return null;
  const texts = v3NowBarTexts(mode, voice, agente);
  const stop = () => {
    if (voice.conversationMode) voice.setConversationMode(false);
    voice.interrupt();
  };
  return (
    <section
      aria-label="Voz"
      data-modo={mode}
      className="fixed left-1/2 z-40 flex w-[calc(100%-48px)] max-w-[600px] -translate-x-1/2 items-center gap-3 rounded-2xl px-4 py-3 font-v3 text-sm shadow-xl"
      style={{
        bottom: tab === "chat" ? 100 : 26,
        background: "var(--flota)",
        border: "1px solid rgba(var(--tinta), 0.1)",
        color: "var(--tx1)",
      }}
    >
      <p className="sr-only" aria-live="polite">
        {texts.live}
      </p>
      <div className="min-w-0 flex-1">
        <p className="truncate font-medium">{texts.head}</p>
        {texts.body && (
          <p className="truncate" style={{ color: "var(--tx2)" }}>
            {texts.body}
          </p>
        )}
      </div>
      <button type="button" onClick={onInicio} className="rounded-full px-3 py-1 text-xs">
        Volver a Inicio
      </button>
      {mode !== "listo" ? (
        <button
          type="button"
          onClick={stop}
          className="rounded-full px-3 py-1 text-xs font-medium"
          style={{ background: "rgba(var(--velo), 0.1)" }}
        >
          {voice.conversationMode ? "Terminar" : "Detener"}
        </button>
      ) : (
        <button
          type="button"
          aria-label="Cerrar"
          onClick={() => setClosed(true)}
          className="rounded-full p-1"
        >
          <X aria-hidden className="h-4 w-4" />
        </button>
      )}
    </section>
  );
}
