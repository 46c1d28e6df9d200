import { BellOff } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useModalFocus } from "../focus";
import { useSilentMode } from "../../voice";
import { formatSilentLeft, silentModeDurations } from "./silent";

export const SILENT_EXPLANATION =
  "Apaga micrófono, voz del asistente, notificaciones push, y bloquea envíos del agente. NCE sigue corriendo a las 3 AM.";

/** The classic design's silent-mode switch, bottom right: a choice of durations, or the time left. */
export function SilentModeButton() {
  const silent = useSilentMode();
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const choices = useRef<HTMLDivElement>(null);
  useModalFocus(choices, { open: open && !silent.engaged, onClose: () => setOpen(false) });

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", onPointer);
    return () => document.removeEventListener("pointerdown", onPointer);
  }, [open]);

  const left = formatSilentLeft(silent.seconds_left);
  const title = silent.engaged ? `Modo silencio · termina en ${left}` : "Activar modo silencio";

  return (
    <div ref={box} className="fixed bottom-4 right-4 z-30 flex flex-col items-end gap-2">
      {open && !silent.engaged && (
        <div
          ref={choices}
          role="dialog"
          aria-label="Modo silencio total"
          tabIndex={-1}
          className="w-72 space-y-2 rounded-vel-lg border border-vel-border bg-vel-surface p-4 text-sm text-vel-text-primary shadow-vel-lg"
        >
          <h3 className="font-semibold">Modo silencio total</h3>
          <p className="text-xs text-vel-text-secondary">{SILENT_EXPLANATION}</p>
          <ul className="space-y-1">
            {silentModeDurations.map((duration) => (
              <li key={duration.id}>
                <button
                  type="button"
                  disabled={silent.loading}
                  className="flex w-full flex-col rounded-vel-md px-3 py-2 text-left hover:bg-vel-surface-hover disabled:opacity-50"
                  onClick={() => {
                    setOpen(false);
                    void silent.engage(duration.id);
                  }}
                >
                  <span className="font-medium">{duration.label}</span>
                  <span className="text-xs text-vel-text-secondary">{duration.hint}</span>
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
      <button
        type="button"
        title={title}
        aria-label={title}
        aria-expanded={silent.engaged ? undefined : open}
        disabled={silent.loading}
        data-silent={silent.engaged ? "on" : "off"}
        onClick={() => {
          if (silent.engaged) void silent.disengage();
          else setOpen((value) => !value);
        }}
        className={`flex h-11 min-w-11 items-center justify-center gap-1.5 rounded-full px-3 text-sm font-medium shadow-vel-md ${
          silent.engaged
            ? "bg-amber-500 text-amber-950"
            : "border border-vel-border bg-vel-surface text-vel-text-secondary"
        }`}
      >
        <BellOff aria-hidden className="h-4 w-4" />
        {silent.engaged && left && <span className="tabular-nums">{left}</span>}
      </button>
    </div>
  );
}
