// The swipe that sends the registration: drag the knob past 80 % of its travel, or press Enter or
// Space. It confirms once per control; a retry gets a fresh one.
import { useRef, useState, type KeyboardEvent, type PointerEvent } from "react";

export const SWIPE_CONFIRM_AT = 0.8;
const TRACK_HEIGHT = 60;
const KNOB = 48;

/** Where a released knob goes: to the end (and confirm) from 80 % of the travel, else back. */
export const releaseConfirms = (progress: number) => progress >= SWIPE_CONFIRM_AT;
export const labelOpacity = (progress: number, busy: boolean) =>
  busy ? 0 : Math.max(0, 0.65 - 0.9 * progress);

export interface AwakenSwipeProps {
  onConfirm(): void;
  busy?: boolean;
  accent?: string;
}

export function AwakenSwipe({ onConfirm, busy = false, accent = "#7dd3fc" }: AwakenSwipeProps) {
  const track = useRef<HTMLDivElement>(null);
  const drag = useRef<{ startX: number; from: number } | null>(null);
  const done = useRef(false);
  const [progress, setProgress] = useState(0);
  const [settling, setSettling] = useState(false);

  const travel = () => Math.max(1, (track.current?.clientWidth ?? 300) - TRACK_HEIGHT);
  const confirm = () => {
    if (done.current) return;
    done.current = true;
    setSettling(true);
    setProgress(1);
    onConfirm();
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (busy || done.current) return;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { startX: event.clientX, from: progress * travel() };
    setSettling(false);
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    const x = drag.current.from + event.clientX - drag.current.startX;
    setProgress(Math.min(1, Math.max(0, x / travel())));
  };
  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    if (!drag.current) return;
    const x = drag.current.from + event.clientX - drag.current.startX;
    drag.current = null;
    const reached = Math.min(1, Math.max(0, x / travel()));
    setSettling(true);
    if (releaseConfirms(reached)) confirm();
    else setProgress(0);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (busy) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      confirm();
    }
  };

  return (
    <div
      ref={track}
      role="button"
      tabIndex={0}
      aria-label="Desliza para despertar"
      aria-disabled={busy || undefined}
      data-progress={progress.toFixed(2)}
      onKeyDown={onKeyDown}
      className="relative w-full max-w-sm select-none rounded-full border border-white/15 bg-white/5 outline-none focus-visible:ring-2 focus-visible:ring-white/60"
      style={{ height: TRACK_HEIGHT, touchAction: "none" }}
    >
      <span
        aria-hidden
        className="pointer-events-none absolute inset-0 flex items-center justify-center text-sm font-semibold uppercase text-white"
        style={{ letterSpacing: "0.4em", opacity: labelOpacity(progress, busy) }}
      >
        Despertar
      </span>
      <div
        data-testid="awaken-knob"
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={onPointerUp}
        className="absolute flex cursor-grab items-center justify-center rounded-full bg-white shadow-lg"
        style={{
          width: KNOB,
          height: KNOB,
          top: (TRACK_HEIGHT - KNOB) / 2,
          left: (TRACK_HEIGHT - KNOB) / 2,
          transform: `translateX(${progress * (track.current ? travel() : 0)}px)`,
          transition: settling ? "transform 0.25s ease-out" : "none",
        }}
      >
        {busy ? (
          <span
            aria-hidden
            className="h-5 w-5 animate-spin rounded-full border-2 border-t-transparent"
            style={{ borderColor: accent, borderTopColor: "transparent" }}
          />
        ) : (
          <span aria-hidden style={{ color: accent }}>
            ›
          </span>
        )}
      </div>
    </div>
  );
}
