import {
  initialOrbMotion,
  isVoiceActive,
  motionProperties,
  readLevel,
  shouldDrawFrame,
  stepOrbMotion,
  type OrbMotion,
  type OrbState,
} from "./orbMotion";

export interface OrbTickInput {
  state: OrbState;
  getAmplitude?: () => number;
  motionAllowed: boolean;
}

/**
 * The particle orb's per-frame work, apart from the page: `read` gives the current props, `write`
 * receives the custom properties of each drawn frame. Idle orbs are drawn one frame in four once
 * they have rested for a while.
 */
export function createOrbTicker(
  read: () => OrbTickInput,
  write: (properties: Record<string, string>, motion: OrbMotion) => void,
) {
  let motion = initialOrbMotion();
  let frame = 0;
  let idleSince: number | null = null;
  return (now: number) => {
    const input = read();
    if (input.state !== "idle") idleSince = null;
    else if (idleSince === null) idleSince = now;
    const draw = shouldDrawFrame(input.state, idleSince, now, frame);
    frame += 1;
    if (!draw) return;
    const level = isVoiceActive(input.state) ? readLevel(input.getAmplitude) : 0;
    motion = stepOrbMotion(motion, {
      state: input.state,
      level,
      now,
      motionAllowed: input.motionAllowed,
    });
    write(motionProperties(motion), motion);
  };
}
