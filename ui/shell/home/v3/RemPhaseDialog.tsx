// The nightly run as the v3 home shows it while it lasts: how long it has run, the step, the
// progress and the last lines of its log, with a way to leave it running and one to stop it.
import { useEffect, useId, useState } from "react";
import { clock, elapsedSeconds, type NceStatus } from "../../notifications";
import { V3Progress } from "../../v3kit";
import { useEscape } from "./useEscape";
import { remLogLines, remProgress, remStepText } from "./v3Home";

export interface RemPhaseDialogProps {
  nce: NceStatus;
  /** "Seguir en segundo plano" or Escape: the page hides the dialog until the run ends. */
  onBackground(): void;
}

/** The current time, again every second while mounted. */
function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

export function RemPhaseDialog({ nce, onBackground }: RemPhaseDialogProps) {
  const now = useNow();
  const title = useId();
  const [stopping, setStopping] = useState(false);

  useEscape(onBackground);

  const stop = async () => {
    setStopping(true);
    try {
      await nce.stop();
    } finally {
      setStopping(false);
    }
  };

  const share = remProgress(nce.currentStep, nce.totalSteps);
  const lines = remLogLines(nce.logs);
  return (
    <div
      role="dialog"
      aria-labelledby={title}
      className="absolute inset-x-0 bottom-8 z-20 mx-auto w-[min(520px,calc(100%-32px))] rounded-2xl border p-5"
      style={{ background: "var(--flota)", borderColor: "rgba(var(--tinta), 0.1)" }}
    >
      <h2 id={title} className="fd text-lg" style={{ color: "var(--tx1)" }}>
        Fase REM · {clock(elapsedSeconds(nce.startedAt, now))}
      </h2>
      <p className="mt-1 text-sm" style={{ color: "var(--tx2)" }}>
        Estoy ordenando lo que aprendí hoy.
      </p>
      <p className="mt-1 text-sm" style={{ color: "var(--tx3)" }}>
        Mientras tanto no puedo escucharte.{remStepText(nce.stepLabel ?? "")}
      </p>
      <V3Progress share={share} label="Avance" className="mt-4" />
      {lines.length > 0 && (
        <ul
          aria-label="Registro"
          className="mt-4 space-y-1 font-mono text-xs"
          style={{ color: "var(--tx3)" }}
        >
          {lines.map((line, i) => (
            <li key={`${i}-${line}`} className="whitespace-pre-wrap break-words">
              {line}
            </li>
          ))}
        </ul>
      )}
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" className="cf-btn" onClick={onBackground}>
          Seguir en segundo plano
        </button>
        <button
          type="button"
          className="cf-btn"
          style={{ color: "var(--mal-tx)" }}
          disabled={stopping}
          onClick={() => void stop()}
        >
          Detener proceso
        </button>
      </div>
    </div>
  );
}
