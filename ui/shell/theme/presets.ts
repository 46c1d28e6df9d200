/** One colour preset of the classic design: the accent custom properties and the preview swatches. */
export interface ThemePreset {
  id: string;
  name: string;
  description: string;
  primary: string;
  primaryHover: string;
  light: string;
  lightFg: string;
  /** Three swatches, darkest first; they also colour the tray icon and the welcome glow. */
  preview: string[];
}

export const themePresets: readonly ThemePreset[] = [
  {
    id: "neutral",
    name: "Neutro",
    description: "Minimalista",
    primary: "#18181b",
    primaryHover: "#27272a",
    light: "#f4f4f5",
    lightFg: "#18181b",
    preview: ["#18181b", "#52525b", "#d4d4d8"],
  },
  {
    id: "ocean",
    name: "Océano",
    description: "Azul profundo",
    primary: "#1d4ed8",
    primaryHover: "#1e40af",
    light: "#dbeafe",
    lightFg: "#1e40af",
    preview: ["#1d4ed8", "#3b82f6", "#bfdbfe"],
  },
  {
    id: "forest",
    name: "Bosque",
    description: "Verde natural",
    primary: "#15803d",
    primaryHover: "#166534",
    light: "#dcfce7",
    lightFg: "#166534",
    preview: ["#15803d", "#22c55e", "#bbf7d0"],
  },
  {
    id: "sunset",
    name: "Atardecer",
    description: "Naranja cálido",
    primary: "#c2410c",
    primaryHover: "#9a3412",
    light: "#ffedd5",
    lightFg: "#9a3412",
    preview: ["#c2410c", "#f97316", "#fed7aa"],
  },
  {
    id: "lavender",
    name: "Lavanda",
    description: "Violeta suave",
    primary: "#7c3aed",
    primaryHover: "#6d28d9",
    light: "#ede9fe",
    lightFg: "#6d28d9",
    preview: ["#7c3aed", "#a855f7", "#e9d5ff"],
  },
  {
    id: "rose",
    name: "Rosa",
    description: "Rosa vibrante",
    primary: "#be185d",
    primaryHover: "#9d174d",
    light: "#fce7f3",
    lightFg: "#9d174d",
    preview: ["#be185d", "#ec4899", "#fbcfe8"],
  },
  {
    id: "sky",
    name: "Cielo",
    description: "Azul celeste",
    primary: "#0369a1",
    primaryHover: "#075985",
    light: "#e0f2fe",
    lightFg: "#075985",
    preview: ["#0369a1", "#0ea5e9", "#bae6fd"],
  },
];

export const DEFAULT_THEME_ID = "sky";

/** The preset with this id; an unknown or missing id gives the default (sky). */
export function findThemePreset(id: string | null | undefined): ThemePreset {
  return (
    themePresets.find((p) => p.id === id) ??
    (themePresets.find((p) => p.id === DEFAULT_THEME_ID) as ThemePreset)
  );
}

/** One colour preset of the v3 design: the first three orb colours. */
export interface V3ColorPreset {
  id: string;
  name: string;
  colors: [string, string, string];
}

export const v3ColorPresets: readonly V3ColorPreset[] = [
  { id: "ocean", name: "Océano", colors: ["#6FE0FF", "#4A78FF", "#8A5CFF"] },
  { id: "neutral", name: "Neutro", colors: ["#F2F4FA", "#A9B1C6", "#6E7791"] },
  { id: "forest", name: "Bosque", colors: ["#B8F7C9", "#35C98A", "#127A6A"] },
  { id: "sunset", name: "Atardecer", colors: ["#FFE08A", "#FF8A4C", "#E0406A"] },
  { id: "lavender", name: "Lavanda", colors: ["#E7DAFF", "#A57BFF", "#6B4BE0"] },
  { id: "rose", name: "Rosa", colors: ["#FFD0E0", "#FF5C8A", "#B03FD0"] },
  { id: "sky", name: "Cielo", colors: ["#DDF7FF", "#5CC8FF", "#3F7BFF"] },
];

/** Ocean's fourth orb colour is its own; every other preset averages its first two. */
export const OCEAN_FOURTH_COLOR = "#39B4FF";

/** The preset with this id; an unknown id gives the first one (ocean). */
export function findV3ColorPreset(id: string | null | undefined): V3ColorPreset {
  return v3ColorPresets.find((p) => p.id === id) ?? (v3ColorPresets[0] as V3ColorPreset);
}

/** The per-channel average of two "#rrggbb" colours, rounded, as lower-case "#rrggbb". */
export function v3ColorAverage(a: string, b: string): string {
  let out = "#";
  for (let i = 1; i < 7; i += 2) {
    const mean = Math.round(
      (parseInt(a.slice(i, i + 2), 16) + parseInt(b.slice(i, i + 2), 16)) / 2,
    );
    out += mean.toString(16).padStart(2, "0");
  }
  return out;
}

/** The four orb colours of a v3 preset. */
export function v3OrbColors(preset: V3ColorPreset): [string, string, string, string] {
  const [o1, o2, o3] = preset.colors;
  const o4 = preset.id === "ocean" ? OCEAN_FOURTH_COLOR : v3ColorAverage(o1, o2);
  return [o1, o2, o3, o4];
}
