/** The particle orb's looks: "absorbing" draws particles in, "born" plays the birth once. */
export const ORB_STATES = [
  "idle",
  "listening",
  "speaking",
  "processing",
  "absorbing",
  "born",
] as const;
export type OrbState = (typeof ORB_STATES)[number];

/** A state the orb does not know draws as "idle" rather than as nothing. */
export function normalizeOrbState(state: unknown): OrbState {
  return (ORB_STATES as readonly unknown[]).includes(state) ? (state as OrbState) : "idle";
}

/** The orb reacts to sound only while the voice is listening or speaking. */
export function isVoiceActive(state: OrbState): boolean {
  return state === "listening" || state === "speaking";
}

/**
 * One reading of a level source. A source that throws or gives no number counts as silence, and
 * anything else is clamped to 0..1, so a faulty microphone never stops the frame loop.
 */
export function readLevel(source: (() => number) | undefined): number {
  if (!source) return 0;
  let value: unknown;
  try {
    value = source();
  } catch {
    return 0;
  }
  if (typeof value !== "number" || Number.isNaN(value)) return 0;
  return Math.min(1, Math.max(0, value));
}

export const LEVEL_HISTORY = 64;
const SMOOTH_KEEP = 0.93;
const CORE_EASE = 0.06;
const LAYER_EASE = 0.05;
const HALO_DECAY = 0.87;
const HALO_FLOOR = 0.004;
const BASE_TRAVEL_S = 4.2;

/** What the frame loop carries from one frame to the next. */
export interface OrbMotion {
  levels: number[];
  smooth: number;
  coreScale: number;
  brightness: number;
  haloOpacity: number;
  haloScale: number;
  layerScale: number;
  travel: number;
}

export function initialOrbMotion(): OrbMotion {
  return {
    levels: [],
    smooth: 0,
    coreScale: 1,
    brightness: 1,
    haloOpacity: 0,
    haloScale: 1,
    layerScale: 1,
    travel: BASE_TRAVEL_S,
  };
}

export function coreScaleBase(state: OrbState): number {
  switch (state) {
    case "processing":
      return 1.07;
    case "absorbing":
      return 0.97;
    case "listening":
    case "speaking":
      return 0.94;
    default:
      return 1;
  }
}

export interface OrbFrameInput {
  state: OrbState;
  /** The level already read for this frame (0 when the state does not listen). */
  level: number;
  /** Page time in ms, for the breathing. */
  now: number;
  motionAllowed: boolean;
}

/** One frame of the orb's motion: smoothing, the core's breathing and the halo. */
export function stepOrbMotion(prev: OrbMotion, input: OrbFrameInput): OrbMotion {
  const active = isVoiceActive(input.state);
  const q = active ? input.level : 0;
  const levels = prev.levels.length >= LEVEL_HISTORY ? prev.levels.slice(1) : prev.levels.slice();
  levels.push(q);
  const s = SMOOTH_KEEP * prev.smooth + (1 - SMOOTH_KEEP) * q;

  let target = coreScaleBase(input.state);
  if (!active && input.motionAllowed) target += 0.014 * Math.sin(input.now * 0.00085);
  target += 0.05 * s;
  const coreScale = prev.coreScale + (target - prev.coreScale) * CORE_EASE;

  let haloOpacity: number;
  let haloScale = prev.haloScale;
  if (active) {
    haloOpacity = Math.pow(s, 0.85) * 0.4;
    haloScale = 1 + 0.22 * s;
  } else {
    haloOpacity = prev.haloOpacity * HALO_DECAY;
    if (haloOpacity < HALO_FLOOR) haloOpacity = 0;
  }

  const layerTarget = active ? 1 + 0.035 * s : 1;
  const layerScale = prev.layerScale + (layerTarget - prev.layerScale) * LAYER_EASE;
  const travel = active ? Math.max(3.7, BASE_TRAVEL_S - 0.5 * s) : BASE_TRAVEL_S;

  return {
    levels,
    smooth: s,
    coreScale,
    brightness: 1 + 0.2 * s,
    haloOpacity,
    haloScale,
    layerScale,
    travel,
  };
}

/** After this long in "idle" nothing moves much, so three frames in four are left out. */
export const IDLE_THROTTLE_AFTER_MS = 5000;

/** Whether frame number `frame` (counted from the loop's start) is drawn. */
export function shouldDrawFrame(
  state: OrbState,
  idleSince: number | null,
  now: number,
  frame: number,
): boolean {
  if (state !== "idle" || idleSince === null || now - idleSince <= IDLE_THROTTLE_AFTER_MS)
    return true;
  return frame % 4 === 0;
}

/** The custom properties the frame loop writes on the orb, rounded so unchanged ones stay put. */
export function motionProperties(m: OrbMotion): Record<string, string> {
  const fix = (v: number, digits: number) => v.toFixed(digits);
  return {
    "--orb-core-scale": fix(m.coreScale, 4),
    "--orb-bright": fix(m.brightness, 3),
    "--orb-halo-opacity": fix(m.haloOpacity, 3),
    "--orb-halo-scale": fix(m.haloScale, 3),
  };
}

export const PARTICLE_COUNT = 140;

export interface OrbParticle {
  /** Angles about the vertical and the horizontal axis, in degrees. */
  yaw: number;
  pitch: number;
  delayS: number;
  sizePx: number;
}

/** The particle cloud: spread over the sphere at random, staggered evenly over one travel. */
export function makeParticles(random: () => number = Math.random): OrbParticle[] {
  return Array.from({ length: PARTICLE_COUNT }, (_, index) => ({
    yaw: random() * 360,
    pitch: random() * 360,
    delayS: (index / PARTICLE_COUNT) * BASE_TRAVEL_S + (random() * 2 - 1) * 0.006,
    sizePx: index % 5 === 0 ? 2.8 : 1.5,
  }));
}

export type BirthPhase = "forming" | "particles" | "done";
export const BIRTH_FORMING_MS = 1400;
export const BIRTH_TOTAL_MS = 2800;
export const BIRTH_REDUCED_MS = 450;

/** The birth animation's phase `elapsed` ms after it began. */
export function birthPhase(elapsed: number, reducedMotion: boolean): BirthPhase {
  if (reducedMotion) return elapsed >= BIRTH_REDUCED_MS ? "done" : "forming";
  if (elapsed < BIRTH_FORMING_MS) return "forming";
  return elapsed < BIRTH_TOTAL_MS ? "particles" : "done";
}
