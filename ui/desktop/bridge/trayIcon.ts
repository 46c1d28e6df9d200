import { invoke, isDesktopHost } from "../../platform";

export const TRAY_ICON_SIZE = 64;

const HEX_COLOR = /^#[0-9a-f]{6}$/i;

/** "#rrggbb" with an alpha, in the functional notation the canvas takes. */
function withAlpha(hex: string, alpha: number): string {
  const channel = (i: number) => parseInt(hex.slice(i, i + 2), 16);
  return `rgba(${channel(1)}, ${channel(3)}, ${channel(5)}, ${alpha})`;
}

/**
 * Paints the assistant's orb in the colour theme's preview colours (darkest first) and gives its
 * 64 x 64 RGBA pixels row by row, or null when there is no colour to paint with or no canvas.
 */
export function paintTrayOrb(
  colors: readonly string[],
  createCanvas: () => HTMLCanvasElement = () => document.createElement("canvas"),
): Uint8ClampedArray | null {
  const usable = colors.filter((c) => HEX_COLOR.test(c));
  const first = usable[0];
  if (first === undefined) return null;
  // A short list paints the whole orb in its first colour.
  const [a, b, c] =
    usable.length >= 3 ? (usable as [string, string, string]) : [first, first, first];

  const canvas = createCanvas();
  canvas.width = TRAY_ICON_SIZE;
  canvas.height = TRAY_ICON_SIZE;
  const ctx = canvas.getContext("2d");
  if (!ctx) return null;

  const size = TRAY_ICON_SIZE;
  const centre = size / 2;
  const radius = size * 0.34;

  const halo = ctx.createRadialGradient(centre, centre, size * 0.2, centre, centre, size * 0.5);
  halo.addColorStop(0, withAlpha(b, 0.22));
  halo.addColorStop(1, withAlpha(b, 0));
  ctx.fillStyle = halo;
  ctx.fillRect(0, 0, size, size);

  const orb = ctx.createRadialGradient(
    centre - 0.35 * radius,
    centre - 0.45 * radius,
    0.1 * radius,
    centre,
    centre,
    radius,
  );
  orb.addColorStop(0, c);
  orb.addColorStop(0.45, b);
  orb.addColorStop(1, a);
  ctx.fillStyle = orb;
  ctx.beginPath();
  ctx.arc(centre, centre - 0.64, radius, 0, Math.PI * 2);
  ctx.fill();

  const hx = centre - 0.32 * radius;
  const hy = centre - 0.42 * radius;
  const highlight = ctx.createRadialGradient(hx, hy, 0, hx, hy, 0.55 * radius);
  highlight.addColorStop(0, "rgba(255, 255, 255, 0.85)");
  highlight.addColorStop(1, "rgba(255, 255, 255, 0)");
  ctx.fillStyle = highlight;
  ctx.beginPath();
  ctx.ellipse(hx, hy, 0.46 * radius, 0.34 * radius, 0, 0, Math.PI * 2);
  ctx.fill();

  return ctx.getImageData(0, 0, size, size).data;
}

/** Repaints the tray icon in the theme's preview colours; inside the host only, failures ignored. */
export async function syncTrayIcon(colors: readonly string[]): Promise<void> {
  if (!isDesktopHost()) return;
  try {
    const pixels = paintTrayOrb(colors);
    if (!pixels) return;
    await invoke("desktop_set_tray_icon", {
      rgba: Array.from(pixels),
      width: TRAY_ICON_SIZE,
      height: TRAY_ICON_SIZE,
    });
  } catch {
    // The tray keeps its previous icon.
  }
}
