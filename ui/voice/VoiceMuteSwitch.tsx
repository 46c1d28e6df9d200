import { Volume2, VolumeX } from "lucide-react";
import { toggleVoiceMuted } from "./voiceMute";
import { useVoiceMuted } from "./useVoiceMuted";

const PILL =
  "inline-flex items-center gap-1.5 rounded-full px-3 py-1.5 text-xs font-medium transition-colors focus-visible:outline focus-visible:outline-2 focus-visible:outline-offset-2";
const PILL_ON = "bg-amber-500/15 text-amber-700 dark:text-amber-300";
const PILL_OFF =
  "bg-black/5 text-current hover:bg-black/10 dark:bg-white/10 dark:hover:bg-white/15";

export interface VoiceMuteSwitchProps {
  className?: string;
}

/** The kiosk pages' pill that mutes the assistant's voice so it answers in text only. */
export function VoiceMuteSwitch({ className }: VoiceMuteSwitchProps) {
  const muted = useVoiceMuted();
  const Icon = muted ? VolumeX : Volume2;
  return (
    <button
      type="button"
      aria-pressed={muted}
      aria-label={muted ? "Activar la voz" : "Silenciar la voz y usar solo texto"}
      title={muted ? "Voz silenciada · toca para activarla" : "Silenciar la voz (usar solo texto)"}
      onClick={() => toggleVoiceMuted()}
      className={[PILL, muted ? PILL_ON : PILL_OFF, className].filter(Boolean).join(" ")}
    >
      <Icon aria-hidden className="h-4 w-4" />
      {muted && <span>Sólo texto</span>}
    </button>
  );
}
