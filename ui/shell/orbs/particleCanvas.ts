import type { BirthPhase, OrbMotion, OrbParticle, OrbState } from "./orbMotion";
import {
  BASE_STREAM_S,
  PARTICLE_REACH,
  RESTING_OPACITY,
  SPHERE_TILT_DEG,
  particleLook,
  particleMotionFor,
  particleOffset,
  spinSeconds,
  type ParticleMotionName,
} from "./orbParticles";

export interface ParticleFrame {
  /** The frame's timestamp in ms. */
  now: number;
  state: OrbState;
  birth: BirthPhase;
  reduced: boolean;
  /** The orb's size in CSS pixels. */
  size: number;
  motion: Pick<OrbMotion, "layerScale" | "travel">;
}

/** The orbit's radius as a share of the orb's size, and the grown layer's headroom. */
const ORBIT_SHARE = 0.45;
const LAYER_HEADROOM = 1.04;
const LARGEST_DOT_PX = 2.8;
const SPRITE_PX = 32;
/** How often, in drawn frames, the shown size is looked at again. */
const MEASURE_EVERY = 60;

type Rgb = [number, number, number];

/** A CSS colour as the canvas understands it, in numbers; an unreadable one is black. */
function toRgb(ctx: CanvasRenderingContext2D, color: string): Rgb {
  ctx.fillStyle = "#000000";
  ctx.fillStyle = color;
  const value = String(ctx.fillStyle);
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})/i.exec(value);
  if (hex) return [1, 2, 3].map((i) => parseInt(hex[i], 16)) as Rgb;
  const parts = /rgba?\(([^)]+)\)/.exec(value)?.[1].split(",").map(Number) ?? [];
  return [parts[0] || 0, parts[1] || 0, parts[2] || 0];
}

const css = ([r, g, b]: Rgb, alpha = 1) => `rgba(${r}, ${g}, ${b}, ${alpha})`;
const towardWhite = (rgb: Rgb, keep: number): Rgb =>
  rgb.map((c) => Math.round(c * keep + 255 * (1 - keep))) as Rgb;

/**
 * One dot, drawn once per theme and stamped for every particle: in the accent on light pages
 * (white dots would vanish there), white with an accent rim on dark ones.
 */
function paintSprite(sprite: HTMLCanvasElement, accent: string, dark: boolean): boolean {
  const ctx = sprite.getContext("2d");
  if (!ctx) return false;
  const rgb = toRgb(ctx, accent);
  const half = SPRITE_PX / 2;
  ctx.clearRect(0, 0, SPRITE_PX, SPRITE_PX);
  // The gradient reaches the square's corner; the dot is its inscribed circle.
  const gradient = ctx.createRadialGradient(half, half, 0, half, half, half * Math.SQRT2);
  if (dark) {
    gradient.addColorStop(0.35, "rgba(255, 255, 255, 1)");
    gradient.addColorStop(0.7, css(towardWhite(rgb, 0.6)));
    gradient.addColorStop(1, css(towardWhite(rgb, 0.6), 0));
  } else {
    gradient.addColorStop(0.4, css(rgb));
    gradient.addColorStop(0.75, css(rgb, 0));
  }
  ctx.fillStyle = gradient;
  ctx.beginPath();
  ctx.arc(half, half, half, 0, Math.PI * 2);
  ctx.fill();
  return true;
}

/**
 * The orb's particles on `canvas`, centred in `root`. The theme (the page's accent and dark mode)
 * is read when it changes, never per frame; the bitmap follows the size the orb is shown at, so a
 * small sidebar orb draws a small one.
 */
export function createParticleCanvas(
  canvas: HTMLCanvasElement,
  root: HTMLElement,
  particles: readonly OrbParticle[],
) {
  const doc = root.ownerDocument;
  const view = doc.defaultView ?? window;
  const sprite = doc.createElement("canvas");
  sprite.width = SPRITE_PX;
  sprite.height = SPRITE_PX;
  let spriteReady = false;
  let context: CanvasRenderingContext2D | null | undefined;

  const readTheme = () => {
    const accent = view.getComputedStyle(root).getPropertyValue("--accent").trim() || "#18181b";
    try {
      spriteReady = paintSprite(sprite, accent, root.closest(".dark") !== null);
    } catch (error) {
      // A canvas that cannot draw leaves the orb without particles, never the page with an error.
      spriteReady = false;
      console.error(error);
    }
  };
  let themeRead = false;
  const observer =
    typeof MutationObserver === "undefined" ? null : new MutationObserver(() => readTheme());
  observer?.observe(doc.documentElement, { attributes: true, attributeFilter: ["class", "style"] });

  // How large the orb is shown against its own size (a floating orb is scaled onto its anchor).
  let shownScale = 1;
  let measureIn = 0;
  let measuring: number | undefined;
  const measure = (size: number) => {
    if (measuring !== undefined || measureIn-- > 0) return;
    measureIn = MEASURE_EVERY;
    // After the frame: there its layout is done and the read costs nothing.
    measuring = view.setTimeout(() => {
      measuring = undefined;
      const width = root.getBoundingClientRect().width;
      shownScale = size > 0 ? width / size : 0;
    });
  };

  let motionName: ParticleMotionName | null | undefined;
  let clockS = 0;
  let spinDeg = 0;
  let last: number | null = null;
  let sideCss = 0;

  return {
    draw(frame: ParticleFrame) {
      const dt = last === null ? 0 : Math.max(0, (frame.now - last) / 1000);
      last = frame.now;
      const name = particleMotionFor(frame.state, frame.birth);
      if (name !== motionName) {
        motionName = name;
        clockS = 0;
      } else if (name === "stream") {
        // Louder speech shortens the travel without making the dots jump.
        clockS += (dt * BASE_STREAM_S) / frame.motion.travel;
      } else {
        clockS += dt;
      }
      spinDeg = (spinDeg + (dt * 360) / spinSeconds(frame.state)) % 360;

      const orbit = frame.size * ORBIT_SHARE;
      const side = Math.ceil(2 * (orbit * PARTICLE_REACH * LAYER_HEADROOM + LARGEST_DOT_PX));
      if (side !== sideCss) {
        sideCss = side;
        canvas.style.width = `${side}px`;
        canvas.style.height = `${side}px`;
        canvas.style.margin = `${-side / 2}px`;
      }
      measure(frame.size);
      const ratio = Math.min(2, view.devicePixelRatio || 1) * shownScale;
      const pixels = Math.max(1, Math.round(side * ratio));
      if (canvas.width !== pixels) canvas.width = pixels;
      if (canvas.height !== pixels) canvas.height = pixels;
      if (context === undefined) context = canvas.getContext("2d");
      if (!context || shownScale <= 0) return;
      if (!themeRead) {
        themeRead = true;
        readTheme();
      }
      const ctx = context;
      ctx.setTransform(pixels / side, 0, 0, pixels / side, 0, 0);
      ctx.clearRect(0, 0, side, side);
      if (name === null || !spriteReady) return;

      const scale = orbit * frame.motion.layerScale;
      const pose = frame.reduced
        ? { spinDeg: 0, tiltDeg: 0 }
        : { spinDeg, tiltDeg: SPHERE_TILT_DEG };
      const centre = side / 2;
      particles.forEach((particle, index) => {
        const look = frame.reduced
          ? { radius: 1, opacity: RESTING_OPACITY }
          : particleLook(name, particle, index, clockS);
        if (look.opacity < 0.004) return;
        const at = particleOffset(particle, look.radius, pose);
        const dot = particle.sizePx * frame.motion.layerScale;
        ctx.globalAlpha = look.opacity;
        ctx.drawImage(
          sprite,
          centre + at.x * scale - dot / 2,
          centre + at.y * scale - dot / 2,
          dot,
          dot,
        );
      });
      ctx.globalAlpha = 1;
    },
    dispose() {
      observer?.disconnect();
      view.clearTimeout(measuring);
    },
  };
}
