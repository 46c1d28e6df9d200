import { useEffect, useInsertionEffect, useRef, useState } from "react";
import type { KeyboardEvent } from "react";
import type { OrbState } from "./orbMotion";
import { ensureOrbStyles } from "./orbStyles";
import { useOrbAnchor } from "./OrbAnchor";
import { useSharedOrb } from "./SharedOrbProvider";

export interface BrandOrbProps {
  anchorId?: string;
  size: number;
  onClick?: () => void;
  state?: OrbState;
  getAmplitude?: () => number;
  /** The assistant's initial, shown in the accent colour while the shared orb is elsewhere. */
  fallbackLetter?: string;
  className?: string;
  title?: string;
  /** Any change plays one short pulse, to confirm a touch while the voice is busy elsewhere. */
  pulseTrigger?: unknown;
}

const PULSE_MS = 520;

/** The sidebar's orb: an anchor for the shared orb that is also a button. */
export function BrandOrb({
  anchorId,
  size,
  onClick,
  state,
  getAmplitude,
  fallbackLetter = "A",
  className,
  title = "Asistente",
  pulseTrigger,
}: BrandOrbProps) {
  useInsertionEffect(() => ensureOrbStyles(), []);
  const {
    ref,
    anchorId: id,
    holdsOrb,
  } = useOrbAnchor<HTMLDivElement>(anchorId, {
    size,
    state,
    getAmplitude,
    onClick,
  });
  const { pulse } = useSharedOrb();
  const [pulsing, setPulsing] = useState(false);
  const firstTrigger = useRef(pulseTrigger);

  useEffect(() => {
    if (Object.is(firstTrigger.current, pulseTrigger)) return;
    firstTrigger.current = pulseTrigger;
    pulse(id);
    setPulsing(false);
    // One frame without the class, so a pulse asked during another one starts over.
    const frame = window.requestAnimationFrame(() => setPulsing(true));
    const timer = window.setTimeout(() => setPulsing(false), PULSE_MS);
    return () => {
      window.cancelAnimationFrame(frame);
      window.clearTimeout(timer);
    };
  }, [pulseTrigger, pulse, id]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    // Space would scroll the page otherwise.
    event.preventDefault();
    onClick?.();
  };

  return (
    <div
      ref={ref}
      role="button"
      tabIndex={0}
      title={title}
      aria-label={title}
      data-orb-anchor={id}
      className={[
        "relative flex flex-none select-none items-center justify-center rounded-full outline-none focus-visible:ring-2 focus-visible:ring-accent",
        pulsing ? "vel-orb-pulse" : "",
        className ?? "",
      ]
        .join(" ")
        .trim()}
      style={{ width: size, height: size }}
      onClick={onClick}
      onKeyDown={onKeyDown}
    >
      {!holdsOrb && (
        <span
          aria-hidden="true"
          className="font-semibold text-accent"
          style={{ fontSize: Math.max(10, Math.round(size * 0.5)), lineHeight: 1 }}
        >
          {fallbackLetter}
        </span>
      )}
    </div>
  );
}
