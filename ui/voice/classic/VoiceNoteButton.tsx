// The chat input bar's voice-note button.
import { Loader2, Mic, Square } from "lucide-react";
import type { ClassicVoiceDeps } from "./classicVoice";
import { useVoiceNote, type VoiceNoteState } from "./useVoiceNote";

export interface VoiceNoteButtonProps {
  onTranscription?(text: string): void;
  onSend?(text: string): void;
  disabled?: boolean;
  deps?: ClassicVoiceDeps;
}

const TITLES: Record<VoiceNoteState, string> = {
  idle: "Grabar mensaje de voz",
  recording: "Detener grabación",
  processing: "Procesando audio…",
};

export function VoiceNoteButton(props: VoiceNoteButtonProps) {
  const { state, click } = useVoiceNote(props);
  const Icon = state === "recording" ? Square : state === "processing" ? Loader2 : Mic;
  return (
    <button
      type="button"
      aria-label={TITLES[state]}
      title={TITLES[state]}
      onClick={click}
      disabled={state === "processing" || (state === "idle" && props.disabled)}
      data-voice-note={state}
      className={`rounded-vel-md p-2 hover:bg-vel-surface-hover disabled:opacity-40 ${
        state === "recording" ? "bg-red-500/15 text-vel-danger" : "text-vel-text-secondary"
      }`}
    >
      <Icon aria-hidden className={`h-4 w-4 ${state === "processing" ? "animate-spin" : ""}`} />
    </button>
  );
}
