import type { OrbState } from "./orbMotion";

/** What an anchor asks of the shared orb; the provider keeps one record per anchor id. */
export interface OrbAnchorProps {
  size: number;
  state?: OrbState;
  getAmplitude?: () => number;
  onClick?: () => void;
}

export interface AnchorBox {
  width: number;
  height: number;
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Viewport {
  width: number;
  height: number;
}

/** An anchor can take the orb only when it has an area and some of it lies inside the window. */
export function isAnchorVisible(box: AnchorBox, viewport: Viewport): boolean {
  if (!(box.width > 0 && box.height > 0)) return false;
  return box.right > 0 && box.bottom > 0 && box.left < viewport.width && box.top < viewport.height;
}

/** Ids in registration order and the one the orb sits on. */
export interface AnchorRoster {
  order: readonly string[];
  active: string | null;
}

export const EMPTY_ROSTER: AnchorRoster = { order: [], active: null };

/**
 * A visible newcomer takes the orb; a hidden one takes it only when nobody holds it. A second
 * registration under the same id moves that id to the end, as a remount would.
 */
export function registerAnchor(roster: AnchorRoster, id: string, visible: boolean): AnchorRoster {
  const order = [...roster.order.filter((other) => other !== id), id];
  const active = visible || roster.active === null ? id : roster.active;
  return { order, active };
}

/**
 * Leaving gives the orb to the first anchor still visible in registration order, else to the one
 * registered last, else to nobody. Only the active anchor's departure moves the orb.
 */
export function unregisterAnchor(
  roster: AnchorRoster,
  id: string,
  isVisible: (id: string) => boolean,
): AnchorRoster {
  if (!roster.order.includes(id)) return roster;
  const order = roster.order.filter((other) => other !== id);
  if (roster.active !== id) return { order, active: roster.active };
  const active = order.find(isVisible) ?? order[order.length - 1] ?? null;
  return { order, active };
}

/** Whether a props update must re-render the floating orb: only its size and look matter. */
export function propsChangeLook(
  before: OrbAnchorProps | undefined,
  after: OrbAnchorProps,
): boolean {
  return before === undefined || before.size !== after.size || before.state !== after.state;
}

let anchorCount = 0;

/** A fresh id for an anchor that was given none. */
export function nextAnchorId(): string {
  anchorCount += 1;
  return `orb-${anchorCount}`;
}
