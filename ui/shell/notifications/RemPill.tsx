import { Moon } from "lucide-react";
import { useState } from "react";
import type { NceStatus } from "./useNceStatus";
import { clock, elapsedSeconds } from "./format";
import { NCE_EXPLANATION, useSecondTick } from "./NceOverlay";

/** A fixed estimate of one nightly run, in seconds. */
const ESTIMATE_SECONDS = 180;

export interface RemPillProps {
  status: NceStatus;
  onExpandFull(): void;
}

/** A compact "Fase REM" pill with the time left of the estimate; it opens a small panel. */
export function RemPill({ status, onExpandFull }: RemPillProps) {
  const now = useSecondTick();
  const [open, setOpen] = useState(false);
  const elapsed = elapsedSeconds(status.startedAt, now);
  const left = Math.max(0, ESTIMATE_SECONDS - elapsed);
  const share = Math.min(100, (elapsed / ESTIMATE_SECONDS) * 100);
  return (
    <div className="relative">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
        className="flex items-center gap-2 rounded-full bg-violet-600 px-3 py-1 text-xs font-medium text-white"
      >
        <Moon aria-hidden className="h-3.5 w-3.5" />
        <span>Fase REM</span>
        <span className="tabular-nums">{clock(left)}</span>
      </button>
      {open && (
        <div className="absolute right-0 top-full z-40 mt-2 w-72 space-y-2 rounded-xl border border-black/10 bg-white p-4 text-sm shadow-xl dark:border-white/10 dark:bg-neutral-900">
          <p className="text-xs opacity-60">
            Paso {status.currentStep}/{status.totalSteps}
          </p>
          <p className="font-medium">{status.stepLabel || "Procesando…"}</p>
          <div className="h-1.5 overflow-hidden rounded-full bg-black/10 dark:bg-white/10">
            <div
              role="progressbar"
              aria-valuenow={Math.round(share)}
              className="h-full bg-violet-500"
              style={{ width: `${share}%` }}
            />
          </div>
          <p className="flex justify-between text-xs opacity-70">
            <span>{clock(elapsed)} transcurridos</span>
            <span>{clock(left)} restantes</span>
          </p>
          <p className="text-xs opacity-70">{NCE_EXPLANATION}</p>
          <button
            type="button"
            className="text-xs font-medium text-violet-600"
            onClick={onExpandFull}
          >
            Ver detalle completo
          </button>
        </div>
      )}
    </div>
  );
}
