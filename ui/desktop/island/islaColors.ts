// The v3 island's colours from the v3 theme: the second colour is lightened until it reads well on
// the pill's near-black, and the glow mixes it with the first. Ocean is the style sheet's own.
import { contrastRatio, findV3ColorPreset } from "../../shell/theme";

export { contrastRatio };

export const PILL_BACKGROUND = "#07080c";
export const MIN_CONTRAST = 4.5;
export const LIGHTEN_STEP = 0.12;
export const MAX_LIGHTEN_STEPS = 10;

type Rgb = [number, number, number];

function rgbOf(hex: string): Rgb {
  const value = hex.replace("#", "");
  return [0, 2, 4].map((i) => parseInt(value.slice(i, i + 2), 16)) as Rgb;
}

const hexOf = (rgb: Rgb) =>
  `#${rgb.map((c) => Math.round(c).toString(16).padStart(2, "0")).join("")}`;

const mix = (a: Rgb, b: Rgb, amount: number): Rgb =>
  a.map((c, i) => c + ((b[i] as number) - c) * amount) as Rgb;

/** Lightened toward white in steps of 12 % until it reaches the contrast, ten steps at most. */
export function readableOnPill(
  hex: string,
  background = PILL_BACKGROUND,
  minContrast = MIN_CONTRAST,
): { color: string; steps: number } {
  let rgb = rgbOf(hex);
  let steps = 0;
  while (steps < MAX_LIGHTEN_STEPS && contrastRatio(hexOf(rgb), background) < minContrast) {
    rgb = mix(rgb, [255, 255, 255], LIGHTEN_STEP);
    steps += 1;
  }
  return { color: hexOf(rgb), steps };
}

/** HSL saturation, 0..1. */
export function saturationOf(hex: string): number {
  const channels = rgbOf(hex).map((c) => c / 255);
  const max = Math.max(...channels);
  const min = Math.min(...channels);
  const lightness = (max + min) / 2;
  if (max === min) return 0;
  return (max - min) / (1 - Math.abs(2 * lightness - 1));
}

export interface IslaColors {
  first: string;
  second: string;
  glow: string;
  glowOpacity: number;
}

/** The pill's colours for a v3 preset id; null for ocean, whose colours the style sheet holds. */
export function islaColors(presetId: string | null): IslaColors | null {
  const preset = findV3ColorPreset(presetId);
  if (preset.id === "ocean") return null;
  const [first, rawSecond] = preset.colors;
  const second = readableOnPill(rawSecond).color;
  return {
    first,
    second,
    glow: hexOf(mix(rgbOf(second), rgbOf(first), 0.35)),
    glowOpacity: 0.25 + 0.3 * saturationOf(second),
  };
}
