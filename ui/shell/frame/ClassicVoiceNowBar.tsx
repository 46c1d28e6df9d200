import { useVoice } from "../../voice";
import { CLASSIC_AFTER_ANSWER_MS, classicNowBarText } from "./nowBar";
import type { TabId } from "./tabs";
import { useAfterAnswer, useFade } from "./voiceHooks";

const FADE_MS = 320;

export interface ClassicVoiceNowBarProps {
  activeTab: TabId;
  /** Opens the landing tab, where the whole conversation shows. */
  onOpenLanding(): void;
  /** The window is narrow and the sidebar is out of the layout. */
  narrow: boolean;
}

/** The voice's turn at the top of the content, outside the landing tab. */
export function ClassicVoiceNowBar({ activeTab, onOpenLanding, narrow }: ClassicVoiceNowBarProps) {
  const voice = useVoice();
  const afterAnswer = useAfterAnswer(voice.state, voice.response, CLASSIC_AFTER_ANSWER_MS);
  const visible = activeTab !== "landing" && (voice.state !== "idle" || afterAnswer);
  const { mounted, shown } = useFade(visible, FADE_MS);
  if (!mounted || activeTab === "landing") return null;
  const text = classicNowBarText(voice);
  return (
    <button
      type="button"
      title="Toca para abrir la conversación en Inicio"
      onClick={onOpenLanding}
      data-voice-now={voice.state}
      className={`fixed right-4 z-30 mx-auto flex max-w-xl flex-col items-start gap-0.5 rounded-vel-lg border border-vel-border bg-vel-surface px-4 py-2 text-left text-sm text-vel-text-primary shadow-vel-md transition-opacity ${
        narrow ? "left-4 top-[72px]" : "left-[272px] top-4"
      }`}
      style={{ opacity: shown ? 1 : 0, transitionDuration: `${FADE_MS}ms` }}
    >
      {text.said && (
        <span
          className={text.italic ? "italic text-vel-text-secondary" : "text-vel-text-secondary"}
        >
          {text.said}
        </span>
      )}
      {text.answer && <span className="line-clamp-2">{text.answer}</span>}
    </button>
  );
}
