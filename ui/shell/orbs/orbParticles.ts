import bezier from "bezier-easing";
import type { BirthPhase, OrbParticle, OrbState } from "./orbMotion";

// The particles are drawn on one canvas by the orb's frame loop. As 140 elements each with its
// own 3D animation they cost a style pass and a compositor layer per dot on every frame, which
// starved a streaming chat beside the sidebar's orb; on a canvas they cost one small bitmap.

type Ease = (x: number) => number;
const EASE_IN_OUT = bezier(0.42, 0, 0.58, 1);

/** A value along one animation, as (offset 0..1, value) stops eased segment by segment. */
type Track = ReadonlyArray<readonly [number, number]>;

interface ParticleMotion {
  seconds: number;
  ease: Ease;
  /** Distance from the centre, in orbit radii. */
  radius: Track;
  opacity: Track;
  /** Runs forth and back instead of starting over. */
  alternate?: boolean;
  /** Plays once and holds its last look. */
  once?: boolean;
}

export type ParticleMotionName = "shimmer" | "stream" | "absorb" | "orbit" | "burst";

/** The stream's length in seconds while nothing speeds it up; the travel time replaces it. */
export const BASE_STREAM_S = 4.2;

const MOTIONS: Record<ParticleMotionName, ParticleMotion> = {
  shimmer: {
    seconds: 13,
    ease: EASE_IN_OUT,
    radius: [
      [0, 1],
      [0.5, 1.06],
      [1, 1],
    ],
    opacity: [
      [0, 0],
      [0.5, 0.32],
      [1, 0],
    ],
  },
  stream: {
    seconds: BASE_STREAM_S,
    ease: bezier(0.3, 0, 0.6, 1),
    radius: [
      [0, 0.96],
      [1, 1.8],
    ],
    opacity: [
      [0, 0],
      [0.12, 0.85],
      [0.65, 0.55],
      [1, 0],
    ],
  },
  absorb: {
    seconds: 3.6,
    ease: bezier(0.5, 0, 0.8, 0.6),
    radius: [
      [0, 1.8],
      [1, 0.45],
    ],
    opacity: [
      [0, 0],
      [0.25, 0.85],
      [0.8, 0.55],
      [1, 0],
    ],
  },
  orbit: {
    seconds: 4.5,
    ease: EASE_IN_OUT,
    alternate: true,
    radius: [
      [0, 1.06],
      [1, 1.38],
    ],
    opacity: [
      [0, 0.75],
      [1, 0.45],
    ],
  },
  burst: {
    seconds: 1.4,
    ease: bezier(0.16, 1, 0.3, 1),
    once: true,
    radius: [
      [0, 0.2],
      [1, 1],
    ],
    opacity: [
      [0, 0],
      [0.2, 0.95],
      [1, 0.3],
    ],
  },
};

/** The farthest a particle goes, in orbit radii: the end of the stream and of the absorb. */
export const PARTICLE_REACH = 1.8;

/** How the particles move in a state; null while they are not drawn (the birth's forming). */
export function particleMotionFor(state: OrbState, birth: BirthPhase): ParticleMotionName | null {
  switch (state) {
    case "listening":
    case "speaking":
      return "stream";
    case "absorbing":
      return "absorb";
    case "processing":
      return "orbit";
    case "born":
      if (birth === "forming") return null;
      return birth === "particles" ? "burst" : "shimmer";
    default:
      return "shimmer";
  }
}

function sample(track: Track, progress: number, ease: Ease): number {
  for (let i = 1; i < track.length; i += 1) {
    const [to, end] = track[i];
    if (progress > to && i < track.length - 1) continue;
    const [from, start] = track[i - 1];
    const local = to === from ? 1 : Math.min(1, Math.max(0, (progress - from) / (to - from)));
    return start + (end - start) * ease(local);
  }
  return track[track.length - 1][1];
}

export interface ParticleLook {
  /** Distance from the centre, in orbit radii. */
  radius: number;
  opacity: number;
}

/** Before its delay has passed a particle rests unseen on the surface. */
const RESTING: ParticleLook = { radius: 1, opacity: 0 };

/**
 * One particle's look `clockS` seconds after its motion began. `index` staggers the burst by
 * 3 ms a particle; the other motions start after the particle's own delay.
 */
export function particleLook(
  motion: ParticleMotionName,
  particle: Pick<OrbParticle, "delayS">,
  index: number,
  clockS: number,
): ParticleLook {
  const m = MOTIONS[motion];
  const delay = motion === "burst" ? index * 0.003 : particle.delayS;
  let progress: number;
  if (m.once) {
    // The burst holds its first look before it starts and its last one after.
    progress = Math.min(1, Math.max(0, (clockS - delay) / m.seconds));
  } else {
    const runs = (clockS - delay) / m.seconds;
    if (runs < 0) return RESTING;
    const run = Math.floor(runs);
    progress = runs - run;
    if (m.alternate && run % 2 === 1) progress = 1 - progress;
  }
  return {
    radius: sample(m.radius, progress, m.ease),
    opacity: sample(m.opacity, progress, m.ease),
  };
}

export interface SpherePose {
  /** The sphere's turn about its vertical axis, in degrees. */
  spinDeg: number;
  /** Its tilt toward the viewer, in degrees. */
  tiltDeg: number;
}

const RAD = Math.PI / 180;

/**
 * Where a particle at `radius` lands on the screen, as an offset from the orb's centre in orbit
 * radii (y down). Its own two angles place it on the sphere; the sphere is turned, then tilted,
 * and seen straight on.
 */
export function particleOffset(
  particle: Pick<OrbParticle, "yaw" | "pitch">,
  radius: number,
  pose: SpherePose,
): { x: number; y: number } {
  const pitch = particle.pitch * RAD;
  const yaw = particle.yaw * RAD;
  // On the sphere: rotate (0, 0, radius) about x by pitch, then about y by yaw.
  const py = -radius * Math.sin(pitch);
  const pz0 = radius * Math.cos(pitch);
  const px = pz0 * Math.sin(yaw);
  const pz = pz0 * Math.cos(yaw);
  // The sphere's spin about y, then its tilt about x.
  const spin = pose.spinDeg * RAD;
  const sx = px * Math.cos(spin) + pz * Math.sin(spin);
  const sz = -px * Math.sin(spin) + pz * Math.cos(spin);
  const tilt = pose.tiltDeg * RAD;
  const ty = py * Math.cos(tilt) - sz * Math.sin(tilt);
  return { x: sx, y: ty };
}

/** The sphere turns once in 30 s, three times as fast while the assistant thinks. */
export function spinSeconds(state: OrbState): number {
  return state === "processing" ? 9 : 30;
}

export const SPHERE_TILT_DEG = 15;

/** Reduced motion: the particles rest faintly on the untilted surface. */
export const RESTING_OPACITY = 0.3;
