import { findV3ColorPreset, v3OrbColors } from "../theme";

/** Where a mood takes the canvas orb: how fast it turns, how bright and how grey it is. */
export interface CanvasOrbMood {
  speed: number;
  brightness: number;
  greyness: number;
}

/** The v3 orb's moods; "" is the default one, which any unknown mood falls back to. */
export const canvasOrbMoods: Readonly<Record<string, CanvasOrbMood>> = {
  seed: { speed: 0.25, brightness: 0.55, greyness: 0.1 },
  "": { speed: 0.5, brightness: 1, greyness: 0 },
  wait: { speed: 0.55, brightness: 1, greyness: 0 },
  speak: { speed: 0.9, brightness: 1.12, greyness: 0 },
  busy: { speed: 1.6, brightness: 1.15, greyness: 0 },
  hurt: { speed: 0.08, brightness: 0.5, greyness: 0.85 },
  bloom: { speed: 0.8, brightness: 1.4, greyness: 0 },
};

export function moodTargets(mode: string | undefined): CanvasOrbMood {
  const key = mode ?? "";
  return Object.hasOwn(canvasOrbMoods, key)
    ? (canvasOrbMoods[key] as CanvasOrbMood)
    : (canvasOrbMoods[""] as CanvasOrbMood);
}

export const MOOD_EASE = 0.035;
export const MAX_STEP_S = 0.05;

export interface CanvasOrbState extends CanvasOrbMood {
  phase: number;
}

/** A fresh orb: dim and slow, so every mood is reached by easing into it; the phase starts anywhere. */
export function initialCanvasOrbState(random: () => number = Math.random): CanvasOrbState {
  return { speed: 0.3, brightness: 0.6, greyness: 0, phase: random() * 50 };
}

/** One frame: each value moves 3.5 % toward its target, and the phase turns at the current speed. */
export function stepCanvasOrb(
  prev: CanvasOrbState,
  target: CanvasOrbMood,
  dtSeconds: number,
): CanvasOrbState {
  const step = Math.min(MAX_STEP_S, Math.max(0, Number.isFinite(dtSeconds) ? dtSeconds : 0));
  const ease = (from: number, to: number) => from + (to - from) * MOOD_EASE;
  const speed = ease(prev.speed, target.speed);
  return {
    speed,
    brightness: ease(prev.brightness, target.brightness),
    greyness: ease(prev.greyness, target.greyness),
    phase: prev.phase + step * speed,
  };
}

/** A made-up speaking level for when nobody gives one: two slow waves multiplied. */
export function syntheticLevel(t: number): number {
  return (Math.sin(t / 90) / 2 + 0.5) * (Math.sin(t / 230 + 1) / 2 + 0.5);
}

/** A given level read safely: not a number counts as 0, the rest is clamped to 0..1. */
export function cleanLevel(value: unknown): number {
  if (typeof value !== "number" || Number.isNaN(value)) return 0;
  return Math.min(1, Math.max(0, value));
}

/** The drawn brightness z: the eased value, pulsing with the voice in "speak" and waiting in "wait". */
export function drawnBrightness(
  mode: string | undefined,
  brightness: number,
  t: number,
  level: number | undefined,
): number {
  let z = brightness;
  if (mode === "speak") z *= 0.82 + 0.36 * (level === undefined ? syntheticLevel(t) : level);
  if (mode === "wait") z *= 0.85 + 0.15 * Math.sin(t / 280);
  return z;
}

export type Rgb = readonly [number, number, number];

export const GREY: Rgb = [150, 156, 172];
const HEX_COLOR = /^#[0-9a-f]{6}$/i;

function parseHex(hex: string): Rgb {
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)) as unknown as Rgb;
}

/** The four orb colours as RGB; a colour that is not "#rrggbb" takes the default preset's one. */
export function orbRgb(colors: readonly string[]): [Rgb, Rgb, Rgb, Rgb] {
  const fallback = v3OrbColors(findV3ColorPreset(null));
  return fallback.map((def, i) => {
    const given = colors[i];
    return parseHex(typeof given === "string" && HEX_COLOR.test(given) ? given : def);
  }) as [Rgb, Rgb, Rgb, Rgb];
}

export function mixRgb(from: Rgb, to: Rgb, amount: number): Rgb {
  return [0, 1, 2].map(
    (i) => (from[i] as number) + ((to[i] as number) - (from[i] as number)) * amount,
  ) as unknown as Rgb;
}

/** Each colour moved toward the grey by the greyness: a hurt orb loses its colour. */
export function greyedColors(colors: readonly Rgb[], greyness: number): Rgb[] {
  return colors.map((c) => mixRgb(c, GREY, greyness));
}

export function lighten(c: Rgb, amount: number): Rgb {
  return mixRgb(c, [255, 255, 255], amount);
}

export function rgba(c: Rgb, alpha: number): string {
  const a = Math.min(1, Math.max(0, alpha));
  return `rgba(${Math.round(c[0])},${Math.round(c[1])},${Math.round(c[2])},${+a.toFixed(4)})`;
}

/** Which of the four colours (0-based) ribbon J wears: every third the first, odd ones the third. */
export function ribbonColorIndex(j: number): 0 | 2 | 3 {
  if (j % 3 === 0) return 0;
  return j % 2 === 1 ? 2 : 3;
}

export const RIBBONS = 6;
export const STRANDS = 7;
export const RIBBON_POINTS = 61;

export function ribbonRadius(j: number): number {
  const f = 0.618 * j + 0.2;
  return 0.5 + 0.44 * (f - Math.floor(f));
}

export function ribbonAngles(j: number, p: number): [number, number, number] {
  return [j * 1.3 + p * (0.21 + 0.05 * j), j * 2.1 + p * (0.16 - 0.025 * j), j * 0.7 + 0.1 * p];
}

/** The spread of strand k across its ribbon, from -0.19 to 0.19. */
export function strandOffset(k: number): number {
  return (k / (STRANDS - 1) - 0.5) * 0.38;
}

/**
 * Strand k of ribbon J at phase p as 61 points in orb units (the sphere has radius 1, centre 0),
 * turned about x, then y, then z by the ribbon's three angles; z is dropped by the flat projection.
 */
export function strandPoints(j: number, k: number, p: number): Float64Array {
  const radius = ribbonRadius(j);
  const [a, b, c] = ribbonAngles(j, p);
  const [ca, sa, cb, sb, cc, sc] = [
    Math.cos(a),
    Math.sin(a),
    Math.cos(b),
    Math.sin(b),
    Math.cos(c),
    Math.sin(c),
  ];
  const o = strandOffset(k);
  const out = new Float64Array(RIBBON_POINTS * 2);
  for (let i = 0; i < RIBBON_POINTS; i++) {
    const th = (i / (RIBBON_POINTS - 1)) * Math.PI * 2;
    const r =
      radius *
      (1 + 0.17 * Math.sin(3 * th + 1.3 * p + j) + 0.07 * Math.sin(5 * th - 0.9 * p + 0.35 * k));
    const x0 = r * Math.cos(th) + 0.22 * o * Math.cos(2 * th + p);
    const y0 = r * Math.sin(th);
    const z0 = o * Math.sin(2 * th + 0.8 * p + j) + 0.12 * Math.sin(4 * th + 0.6 * p);
    // About x.
    const y1 = y0 * ca - z0 * sa;
    const z1 = y0 * sa + z0 * ca;
    // About y.
    const x2 = x0 * cb + z1 * sb;
    // About z.
    out[i * 2] = x2 * cc - y1 * sc;
    out[i * 2 + 1] = x2 * sc + y1 * cc;
  }
  return out;
}

/** How strongly strand k is drawn: the middle one fully, the edges faintly. */
export function strandWeight(k: number): number {
  return 1 - Math.abs(strandOffset(k)) / 0.19;
}

/** Canvas pixels for a displayed width: sharp up to double density, never below 2 by 2. */
export function canvasPixelSize(width: number, devicePixelRatio: number): number {
  const ratio = Math.min(2, devicePixelRatio > 0 ? devicePixelRatio : 1);
  const w = Number.isFinite(width) && width > 0 ? width : 0;
  return Math.max(2, Math.round(w * ratio));
}

/** Below this displayed size the ribbons are mush, so nothing is drawn. */
export const MIN_DRAWN_SIZE = 24;
const LIGHT_THEME_BACKDROP = "#0B0C12";

export interface CanvasOrbFrame {
  /** Displayed size in CSS pixels; the context is already scaled to it. */
  size: number;
  phase: number;
  z: number;
  colors: readonly Rgb[];
  lightTheme: boolean;
}

/** Draws one frame of the v3 orb onto a context scaled to CSS pixels. */
export function drawCanvasOrb(ctx: CanvasRenderingContext2D, f: CanvasOrbFrame): void {
  const S = f.size;
  ctx.clearRect(0, 0, S, S);
  if (!(S >= MIN_DRAWN_SIZE)) return;
  const [c1, c2, c3, c4] = f.colors as [Rgb, Rgb, Rgb, Rgb];
  const c = S / 2;
  const R = 0.47 * S;
  const z = f.z;
  const circle = () => {
    ctx.beginPath();
    ctx.arc(c, c, R, 0, Math.PI * 2);
  };

  ctx.save();
  circle();
  ctx.clip();

  // Under the light theme the orb keeps a dark body of its own.
  if (f.lightTheme) {
    ctx.fillStyle = LIGHT_THEME_BACKDROP;
    ctx.fillRect(0, 0, S, S);
  }

  const body = ctx.createRadialGradient(c, 0.92 * c, 0, c, c, R);
  body.addColorStop(0, rgba(c2, 0.05 * z));
  body.addColorStop(0.72, rgba(c2, 0.08 * z));
  body.addColorStop(1, rgba(c4, 0.3 * z));
  ctx.fillStyle = body;
  ctx.fillRect(0, 0, S, S);

  ctx.globalCompositeOperation = "lighter";
  // The strands bend only a little between points, so plain joins look the same as round ones
  // and cost the software rasteriser far less.
  ctx.lineCap = "butt";
  ctx.lineJoin = "miter";
  for (let j = 0; j < RIBBONS; j++) {
    const colour = lighten(f.colors[ribbonColorIndex(j)] as Rgb, 0.25);
    for (let k = 0; k < STRANDS; k++) {
      const points = strandPoints(j, k, f.phase);
      ctx.beginPath();
      for (let i = 0; i < RIBBON_POINTS; i++) {
        const x = c + (points[i * 2] as number) * R;
        const y = c + (points[i * 2 + 1] as number) * R;
        if (i === 0) ctx.moveTo(x, y);
        else ctx.lineTo(x, y);
      }
      const g = strandWeight(k);
      ctx.strokeStyle = rgba(colour, (0.045 + 0.12 * g) * z);
      ctx.lineWidth = 0.0035 * S * (1 + g);
      ctx.stroke();
      if (k === (STRANDS - 1) / 2) {
        ctx.strokeStyle = rgba(colour, 0.035 * z);
        ctx.lineWidth = 0.05 * S;
        ctx.stroke();
      }
    }
  }

  const tint = ctx.createLinearGradient(0, c - R, 0, c + R);
  tint.addColorStop(0, rgba(c1, 1));
  tint.addColorStop(0.55, rgba(c2, 1));
  tint.addColorStop(1, rgba(c3, 1));
  ctx.globalCompositeOperation = "color";
  ctx.globalAlpha = 0.85;
  ctx.fillStyle = tint;
  ctx.fillRect(0, 0, S, S);
  ctx.globalAlpha = 1;

  ctx.globalCompositeOperation = "lighter";
  const rim = ctx.createRadialGradient(c, c, 0.74 * R, c, c, R);
  rim.addColorStop(0, rgba(c2, 0));
  rim.addColorStop((0.82 - 0.74) / (1 - 0.74), rgba(c2, 0.08 * z));
  rim.addColorStop(1, rgba(c4, 0.5 * z));
  ctx.fillStyle = rim;
  ctx.fillRect(0, 0, S, S);

  ctx.globalCompositeOperation = "source-over";
  const hx = c - 0.34 * R;
  const hy = c - 0.46 * R;
  const highlight = ctx.createRadialGradient(hx, hy, 0, hx, hy, 0.55 * R);
  highlight.addColorStop(0, `rgba(255,255,255,${+Math.min(1, 0.12 * z).toFixed(4)})`);
  highlight.addColorStop(1, "rgba(255,255,255,0)");
  ctx.fillStyle = highlight;
  ctx.fillRect(0, 0, S, S);
  ctx.restore();

  // The rim line sits on the edge, so half of it lies outside the clip.
  circle();
  ctx.strokeStyle = rgba(lighten(c4, 0.35), 0.55 * z);
  ctx.lineWidth = 0.006 * S;
  ctx.stroke();
}
