/** The ink orb's drift: the pointer nudges an offset, which springs back; the blobs trail it. */
export interface InkDrift {
  offsetX: number;
  offsetY: number;
  centreX: number;
  centreY: number;
}

export const INK_MAX_OFFSET = 30;
const POINTER_GAIN = 0.15;
const OFFSET_RETURN = 0.05;
const CENTRE_FOLLOW = 0.03;

export const STILL_DRIFT: InkDrift = { offsetX: 0, offsetY: 0, centreX: 0, centreY: 0 };

const clampOffset = (v: number) => Math.min(INK_MAX_OFFSET, Math.max(-INK_MAX_OFFSET, v));

/** A pointer move of (dx, dy) pixels. */
export function inkPointerMove(d: InkDrift, dx: number, dy: number): InkDrift {
  if (!Number.isFinite(dx) || !Number.isFinite(dy)) return d;
  return {
    ...d,
    offsetX: clampOffset(d.offsetX + POINTER_GAIN * dx),
    offsetY: clampOffset(d.offsetY + POINTER_GAIN * dy),
  };
}

/** One frame: the offset eases back toward rest and the drawn centre follows it. */
export function inkFrame(d: InkDrift): InkDrift {
  const offsetX = d.offsetX * (1 - OFFSET_RETURN);
  const offsetY = d.offsetY * (1 - OFFSET_RETURN);
  return {
    offsetX,
    offsetY,
    centreX: d.centreX + (offsetX - d.centreX) * CENTRE_FOLLOW,
    centreY: d.centreY + (offsetY - d.centreY) * CENTRE_FOLLOW,
  };
}

/** A smooth, cheap 2-D noise in -1..1. */
export function inkNoise(x: number, y: number, t: number): number {
  return (
    (Math.sin(x / 2 + t) * Math.cos(y / 2 + 0.7 * t) +
      Math.sin(0.3 * x - 0.5 * t) * Math.cos(0.7 * y + 0.3 * t)) /
    2
  );
}

export const INK_BLOB_POINTS = 60;
export const INK_TIME_STEP = 0.015;
/** Blobs from the outside in: v = 2 is the widest and faintest, v = 0 the dark core. */
export const INK_BLOBS = [2, 1, 0] as const;

/** Radius of blob v at the point in direction `angle`. */
export function inkBlobRadius(size: number, v: number, angle: number, t: number): number {
  const base = 0.35 * size * (0.7 + 0.15 * v);
  const n = inkNoise(Math.cos(angle) * 3, Math.sin(angle) * 3, t + 0.3 * v);
  return base * (1 + 0.1 * n);
}

/** The two ends of blob v's radial fill. */
export function inkBlobFill(v: number): [string, string] {
  if (v === 0) return ["#1a1a1a", "#404040"];
  const a = 0.2 - 0.05 * v;
  return [`rgba(100,100,98,${+a.toFixed(3)})`, `rgba(140,138,130,${+(0.3 * a).toFixed(4)})`];
}

/** Draws the three blobs around the drifted centre on a context scaled to CSS pixels. */
export function drawInkOrb(
  ctx: CanvasRenderingContext2D,
  size: number,
  bg: string,
  drift: InkDrift,
  t: number,
): void {
  if (bg === "transparent") ctx.clearRect(0, 0, size, size);
  else {
    ctx.fillStyle = bg;
    ctx.fillRect(0, 0, size, size);
  }
  const cx = size / 2 + drift.centreX;
  const cy = size / 2 + drift.centreY;
  const xs = new Float64Array(INK_BLOB_POINTS);
  const ys = new Float64Array(INK_BLOB_POINTS);
  for (const v of INK_BLOBS) {
    let outer = 0;
    for (let i = 0; i < INK_BLOB_POINTS; i++) {
      const angle = (i / INK_BLOB_POINTS) * Math.PI * 2;
      const r = inkBlobRadius(size, v, angle, t);
      outer = Math.max(outer, r);
      xs[i] = cx + Math.cos(angle) * r;
      ys[i] = cy + Math.sin(angle) * r;
    }
    // A closed curve through the midpoints, so the 60 corners never show.
    ctx.beginPath();
    const mid = (i: number) => {
      const n = (i + 1) % INK_BLOB_POINTS;
      return [
        ((xs[i] as number) + (xs[n] as number)) / 2,
        ((ys[i] as number) + (ys[n] as number)) / 2,
      ] as const;
    };
    const [sx, sy] = mid(INK_BLOB_POINTS - 1);
    ctx.moveTo(sx, sy);
    for (let i = 0; i < INK_BLOB_POINTS; i++) {
      const [mx, my] = mid(i);
      ctx.quadraticCurveTo(xs[i] as number, ys[i] as number, mx, my);
    }
    ctx.closePath();
    const [inner, rim] = inkBlobFill(v);
    const fill = ctx.createRadialGradient(cx, cy, 0, cx, cy, outer);
    fill.addColorStop(0, inner);
    fill.addColorStop(1, rim);
    ctx.fillStyle = fill;
    ctx.fill();
  }
}
