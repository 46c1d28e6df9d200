// Contrast between two colours as the readability rules measure it, and the ink that reads on a
// colour the user chose (a theme's accent under a button's label).

function channelsOf(hex: string): [number, number, number] {
  const value = hex.replace("#", "");
  return [0, 2, 4].map((i) => parseInt(value.slice(i, i + 2), 16)) as [number, number, number];
}

/** Relative luminance of "#rrggbb". */
function luminance(hex: string): number {
  const [r, g, b] = channelsOf(hex).map((c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** From 1 (the same) to 21 (black on white), whichever of the two is lighter. */
export function contrastRatio(a: string, b: string): number {
  const [la, lb] = [luminance(a), luminance(b)];
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/** White on `background` while white reads there, else the near-black that reads better. */
export function readableInk(background: string, light = "#ffffff", dark = "#050608"): string {
  if (!/^#[0-9a-f]{6}$/i.test(background)) return light;
  return contrastRatio(light, background) >= 4.5 ||
    contrastRatio(light, background) >= contrastRatio(dark, background)
    ? light
    : dark;
}
