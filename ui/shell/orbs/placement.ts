/** The floating orb is always drawn at this size and scaled down onto its anchor. */
export const FLOATING_ORB_SIZE = 380;
export const GLIDE_MS = 820;
export const GLIDE_EASING = "cubic-bezier(0.22, 1, 0.36, 1)";
export const FADE_MS = 380;
/** A hand-off older than this is a stale leftover, not the screen that just left. */
export const HANDOFF_MAX_AGE_MS = 2500;

export interface OrbPlacement {
  x: number;
  y: number;
  scale: number;
}

/** Centre of a box of this width at (left, top): the square anchors centre on their own middle. */
export function placementFor(box: {
  left: number;
  top: number;
  width: number;
  height: number;
}): OrbPlacement {
  return placementAt(box.left + box.width / 2, box.top + box.height / 2, box.width);
}

/** The 380 px orb placed with its centre at (cx, cy), shown at `size` pixels. */
export function placementAt(cx: number, cy: number, size: number): OrbPlacement {
  const half = FLOATING_ORB_SIZE / 2;
  return { x: cx - half, y: cy - half, scale: size / FLOATING_ORB_SIZE };
}

export function placementTransform(p: OrbPlacement): string {
  return `translate(${p.x}px, ${p.y}px) scale(${p.scale})`;
}

/** Where the orb last stood on a screen that has just left, and when it was recorded. */
export interface OrbHandoff {
  x: number;
  y: number;
  size: number;
  time: number;
}

let handoff: OrbHandoff | null = null;

/**
 * Records the orb's centre and size as a leaving screen last drew it, so that the next screen's
 * orb grows out of the same spot instead of popping up elsewhere.
 */
export function setOrbHandoff(point: { x: number; y: number; size: number }, now = Date.now()) {
  handoff = { x: point.x, y: point.y, size: point.size, time: now };
}

/** The hand-off as recorded, whatever its age. */
export function getOrbHandoff(): OrbHandoff | null {
  return handoff;
}

/** The placement a first appearance starts from, when a hand-off is recent enough to count. */
export function handoffStart(now: number, record = handoff): OrbPlacement | null {
  if (!record) return null;
  const age = now - record.time;
  if (!(age >= 0 && age < HANDOFF_MAX_AGE_MS)) return null;
  if (![record.x, record.y, record.size].every(Number.isFinite) || record.size <= 0) return null;
  return placementAt(record.x, record.y, record.size);
}
