import { useEffect, useRef, useState, type ReactNode } from "react";
import { useModalFocus } from "../focus";
import type { NceStatus } from "./useNceStatus";
import { clock, elapsedSeconds } from "./format";

export const NCE_EXPLANATION =
  "Estoy consolidando lo aprendido contigo hoy. Mientras puedes revisar tus tareas, calendario o archivos.";

/** Re-renders every second while mounted, for the elapsed-time texts. */
export function useSecondTick(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

function StepBars({ current, total }: { current: number; total: number }) {
  return (
    <div className="flex gap-1.5" aria-hidden>
      {Array.from({ length: total }, (_, i) => {
        const step = i + 1;
        const state = step < current ? "done" : step === current ? "current" : "waiting";
        return (
          <span
            key={step}
            data-state={state}
            className={`relative h-1.5 flex-1 overflow-hidden rounded-full ${
              state === "done"
                ? "bg-violet-500"
                : state === "current"
                  ? "bg-violet-300"
                  : "bg-black/10 dark:bg-white/10"
            }`}
          >
            {state === "current" && (
              <span className="absolute inset-y-0 w-1/3 animate-pulse bg-white/60 motion-reduce:animate-none" />
            )}
          </span>
        );
      })}
    </div>
  );
}

/**
 * The question before stopping the night's run. It replaces the button that asked for it, so it
 * starts on "Continuar" (the safe answer), and Escape or either answer puts the focus back on the
 * button drawn again in its place.
 */
function StopQuestion({ onCancel, children }: { onCancel(): void; children: ReactNode }) {
  const box = useRef<HTMLDivElement>(null);
  useModalFocus(box, { onClose: onCancel, initial: "first" });
  return (
    <div
      ref={box}
      role="alertdialog"
      aria-label="Detener proceso"
      tabIndex={-1}
      className="max-w-md space-y-3 rounded-xl border border-black/10 p-4"
    >
      {children}
    </div>
  );
}

/** Shown in place of chat and home while the box runs its nightly processing. */
export function NceOverlay({ status }: { status: NceStatus }) {
  const now = useSecondTick();
  const [confirming, setConfirming] = useState(false);
  const step = status.currentStep;
  const total = status.totalSteps || 5;
  return (
    <section
      className="flex h-full flex-col items-center justify-center gap-5 p-8 text-center"
      aria-label="Fase REM"
    >
      <div
        aria-hidden
        data-orb-state="processing"
        className="h-28 w-28 animate-pulse rounded-full bg-gradient-to-br from-violet-400 to-indigo-600 motion-reduce:animate-none"
      />
      <h2 className="text-2xl font-semibold">Fase REM</h2>
      <p className="max-w-md text-sm opacity-70">{NCE_EXPLANATION}</p>
      <div className="w-full max-w-md space-y-2">
        <p className="font-medium">{status.stepLabel || "Preparando…"}</p>
        <p className="text-sm opacity-70">
          {step >= 1 && step <= 5 ? `Paso ${step} de ${total}` : "Inicializando"}
          {status.currentProfile ? ` · ${status.currentProfile}` : ""}
          {` · ${clock(elapsedSeconds(status.startedAt, now), true)}`}
        </p>
        <StepBars current={step} total={total} />
      </div>
      <ul className="w-full max-w-md space-y-1 text-left font-mono text-xs">
        {status.logs.slice(-6).map((log, i) => (
          <li
            key={`${log.ts}-${i}`}
            className={
              log.kind === "error"
                ? "text-rose-500"
                : log.kind === "warn"
                  ? "text-amber-500"
                  : "opacity-70"
            }
          >
            {log.text}
          </li>
        ))}
      </ul>
      {status.error && !status.aborted && <p className="text-sm text-rose-500">{status.error}</p>}
      {confirming ? (
        <StopQuestion onCancel={() => setConfirming(false)}>
          <p className="text-sm">
            ¿Detener el procesamiento? Perderás el progreso de este turno; se reintentará en la
            próxima corrida nocturna.
          </p>
          <div className="flex justify-center gap-2">
            <button
              type="button"
              className="rounded-lg px-3 py-1.5 text-sm hover:bg-black/5"
              onClick={() => setConfirming(false)}
            >
              Continuar
            </button>
            <button
              type="button"
              className="rounded-lg bg-rose-600 px-3 py-1.5 text-sm text-white"
              onClick={() => {
                setConfirming(false);
                void status.stop();
              }}
            >
              Detener
            </button>
          </div>
        </StopQuestion>
      ) : (
        <button
          type="button"
          className="rounded-lg border border-black/10 px-4 py-2 text-sm"
          onClick={() => setConfirming(true)}
        >
          Detener proceso
        </button>
      )}
    </section>
  );
}
