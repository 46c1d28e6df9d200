import { useEffect, useInsertionEffect, useLayoutEffect, useRef, useState } from "react";
import type { CSSProperties } from "react";
import { createFrameLoop } from "./frameLoop";
import {
  BIRTH_FORMING_MS,
  BIRTH_REDUCED_MS,
  BIRTH_TOTAL_MS,
  makeParticles,
  normalizeOrbState,
  type BirthPhase,
  type OrbState,
} from "./orbMotion";
import { createParticleCanvas } from "./particleCanvas";
import { ensureOrbStyles } from "./orbStyles";
import { createOrbTicker } from "./orbTicker";
import { useSystemReducedMotion } from "./useReducedMotion";

export interface OrbProps {
  size?: number;
  onClick?: () => void;
  state?: OrbState;
  /** The current sound level 0..1, read once per frame while listening or speaking. */
  getAmplitude?: () => number;
  /** Called once when the birth animation of state "born" has played. */
  onBornComplete?: () => void;
  reduceMotion?: boolean;
}

/** The classic design's particle orb: the core and halo move by a few CSS properties, the particles on a canvas. */
export function Orb({
  size = 300,
  onClick,
  state = "idle",
  getAmplitude,
  onBornComplete,
  reduceMotion = false,
}: OrbProps) {
  useInsertionEffect(() => ensureOrbStyles(), []);
  const look = normalizeOrbState(state);
  const reduced = useSystemReducedMotion() || reduceMotion;
  const root = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);

  const latest = useRef({
    look,
    getAmplitude,
    reduced,
    onBornComplete,
    size,
    birth: "done" as BirthPhase,
  });
  const birth = useBirth(look === "born", latest);
  useLayoutEffect(() => {
    latest.current = { look, getAmplitude, reduced, onBornComplete, size, birth };
  });

  useEffect(() => {
    const element = root.current;
    const surface = canvas.current;
    if (!element || !surface) return;
    const written = new Map<string, string>();
    const particles = createParticleCanvas(surface, element, makeParticles());
    let now = 0;
    const tick = createOrbTicker(
      () => ({
        state: latest.current.look,
        getAmplitude: latest.current.getAmplitude,
        motionAllowed: !latest.current.reduced,
      }),
      (properties, motion) => {
        for (const [name, value] of Object.entries(properties)) {
          if (written.get(name) === value) continue;
          written.set(name, value);
          element.style.setProperty(name, value);
        }
        const { look: state, birth: phase, reduced: calm, size: drawn } = latest.current;
        particles.draw({ now, state, birth: phase, reduced: calm, size: drawn, motion });
      },
    );
    const loop = createFrameLoop((at) => {
      now = at;
      tick(at);
    }, element.ownerDocument);
    loop.start();
    return () => {
      loop.dispose();
      particles.dispose();
    };
  }, []);

  return (
    <div
      ref={root}
      className="vel-orb"
      data-state={look}
      data-birth={look === "born" ? birth : undefined}
      data-reduced={reduced ? "true" : undefined}
      data-clickable={onClick ? "true" : undefined}
      style={{ "--orb-size": `${size}px` } as CSSProperties}
      onClick={onClick}
    >
      <div className="vel-orb-halo" />
      <div className="vel-orb-bloom" />
      <div className="vel-orb-core" />
      {/* Over the core, so the particles in front of it glint on its surface. */}
      <canvas ref={canvas} className="vel-orb-particles" />
    </div>
  );
}

/**
 * The birth's phases while `born` holds. The completion is announced once per birth, whatever the
 * parent re-renders in between; a new callback prop is picked up without restarting the timers.
 */
function useBirth(
  born: boolean,
  latest: { current: { reduced: boolean; onBornComplete?: () => void } },
): BirthPhase {
  const [phase, setPhase] = useState<BirthPhase>("forming");
  useEffect(() => {
    if (!born) return;
    // The motion setting at the start of the birth holds for all of it.
    const calm = latest.current.reduced;
    setPhase(calm ? "done" : "forming");
    const finish = () => {
      setPhase("done");
      latest.current.onBornComplete?.();
    };
    const timers = calm
      ? [window.setTimeout(finish, BIRTH_REDUCED_MS)]
      : [
          window.setTimeout(() => setPhase("particles"), BIRTH_FORMING_MS),
          window.setTimeout(finish, BIRTH_TOTAL_MS),
        ];
    return () => timers.forEach((t) => window.clearTimeout(t));
  }, [born, latest]);
  return phase;
}
