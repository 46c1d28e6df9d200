// The home's way to silence the whole box: four lengths, engaged through the page's silent mode.
import { useId, useRef } from "react";
import { SILENCE_DURATIONS, type SilenceDuration } from "../../../voice";
import { useModalFocus } from "../../focus";
import { useBusyAction } from "../../kit";
import { HOME_SILENCE_LABELS, SILENCE_DIALOG_TEXT } from "./v3Home";

export interface SilenceDialogProps {
  /** True when the box took the silence. */
  engage(duration: SilenceDuration): Promise<boolean>;
  onClose(): void;
}

export function SilenceDialog({ engage, onClose }: SilenceDialogProps) {
  const title = useId();
  const sending = useBusyAction();
  const dialog = useRef<HTMLDivElement>(null);
  useModalFocus(dialog, { onClose, initial: "first" });

  const choose = (duration: SilenceDuration) =>
    void sending.run(async () => {
      if (!(await engage(duration).catch(() => false)))
        return "No pude silenciar la caja; vuelve a intentarlo.";
      onClose();
      return null;
    });

  return (
    <div
      className="fixed inset-0 z-40 flex items-center justify-center"
      style={{ background: "var(--tapa)" }}
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby={title}
        tabIndex={-1}
        className="w-[min(420px,calc(100%-32px))] rounded-2xl border p-5"
        style={{ background: "var(--flota)", borderColor: "rgba(var(--tinta), 0.1)" }}
      >
        <h2 id={title} className="fd text-lg" style={{ color: "var(--tx1)" }}>
          Silenciar la caja
        </h2>
        <p className="mt-2 text-sm" style={{ color: "var(--tx2)" }}>
          {SILENCE_DIALOG_TEXT}
        </p>
        <div className="mt-4 grid grid-cols-2 gap-2">
          {SILENCE_DURATIONS.map((duration) => (
            <button
              key={duration}
              type="button"
              className="cf-btn"
              disabled={sending.busy}
              onClick={() => choose(duration)}
            >
              {HOME_SILENCE_LABELS[duration]}
            </button>
          ))}
        </div>
        {sending.failure && (
          <p role="alert" className="mt-3 text-sm" style={{ color: "var(--mal-tx)" }}>
            {sending.failure}
          </p>
        )}
      </div>
    </div>
  );
}
