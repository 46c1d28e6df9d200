// The v3 login page is drawn for a window 676 px tall below the title bar and scaled to the real
// one, within limits that keep it readable on small screens and unstretched on tall ones.
export const REFERENCE_HEIGHT = 676;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export interface V3Layout {
  /** The factor every vertical position and size of the page is multiplied by. */
  scale: number;
  /** The canvas orb's centre, in pixels from the page's top-left corner. */
  orbX: number;
  orbY: number;
  /** The canvas orb's side, in pixels. */
  orbSize: number;
}

/** Where the v3 login page puts things in a page of this size (below the title bar). */
export function v3LayoutPoint(height: number, width: number): V3Layout {
  const ratio = Number.isFinite(height) && height > 0 ? height / REFERENCE_HEIGHT : 1;
  return {
    scale: clamp(ratio, 0.82, 1.2),
    orbX: width / 2,
    // The orb sits where it sits on the kiosk page of a 720 px window, less that page's title bar.
    orbY: (height * (0.15 * 720 - 44)) / REFERENCE_HEIGHT,
    orbSize: 72 * clamp(ratio, 0.7, 1.25),
  };
}
