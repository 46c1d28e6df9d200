import { useEffect } from "react";
import { readStorage, writeStorage } from "../../platform";
import { DARK_MODE_KEY } from "./classicTheme";
import { findV3ColorPreset, v3OrbColors } from "./presets";

export const V3_COLOR_KEY = "v3_color";
export const V3_MODE_KEY = "v3_modo";
export const V3_COLOR_EVENT = "v3:color";
export const V3_MODE_EVENT = "v3:modo";
const STYLE_ELEMENT_ID = "v3-color";

export type V3Mode = "light" | "dark" | "system";
export type OrbColors = readonly [string, string, string, string];

let currentOrbColors: OrbColors = v3OrbColors(findV3ColorPreset(null));

/** The four orb colours last applied, for the canvas orb. */
export function getOrbColors(): OrbColors {
  return currentOrbColors;
}

/** The stored v3 preset id, or the default; an id not in the table reads as the default too. */
export function getV3ColorId(): string {
  return findV3ColorPreset(readStorage(V3_COLOR_KEY)).id;
}

/** Puts a v3 preset's orb colours on the "v3" root through one style element of its own. */
export function applyV3Color(id: string): void {
  const preset = findV3ColorPreset(id);
  const colors = v3OrbColors(preset);
  currentOrbColors = colors;
  let element = document.getElementById(STYLE_ELEMENT_ID);
  if (!element) {
    element = document.createElement("style");
    element.id = STYLE_ELEMENT_ID;
    document.head.appendChild(element);
  }
  // Ocean is the style sheet's own default; the element is emptied rather than left with the
  // previous preset's rule, which would otherwise outlive the switch back.
  element.textContent =
    preset.id === "ocean" ? "" : `.v3{${colors.map((c, i) => `--o${i + 1}:${c};`).join("")}}`;
}

/** Stores, applies and announces a v3 preset to the page. */
export function setV3Color(id: string): void {
  const preset = findV3ColorPreset(id);
  writeStorage(V3_COLOR_KEY, preset.id);
  applyV3Color(preset.id);
  window.dispatchEvent(new CustomEvent(V3_COLOR_EVENT, { detail: preset.id }));
}

/** The stored v3 mode; anything else follows the classic dark mode. */
export function getV3Mode(): V3Mode {
  const stored = readStorage(V3_MODE_KEY);
  if (stored === "light" || stored === "dark" || stored === "system") return stored;
  return readStorage(DARK_MODE_KEY) === "true" ? "dark" : "light";
}

export function setV3Mode(mode: V3Mode): void {
  writeStorage(V3_MODE_KEY, mode);
  window.dispatchEvent(new CustomEvent(V3_MODE_EVENT, { detail: mode }));
}

const SYSTEM_DARK_QUERY = "(prefers-color-scheme: dark)";

function systemDarkQuery(): MediaQueryList | null {
  return typeof window.matchMedia === "function" ? window.matchMedia(SYSTEM_DARK_QUERY) : null;
}

/** Whether a v3 mode wants the dark look; "system" asks the platform. */
export function wantsDark(mode: V3Mode, systemDark: boolean): boolean {
  return mode === "system" ? systemDark : mode === "dark";
}

/** Keeps the classic dark flag in step with the v3 mode: at mount, on system change, on "v3:modo". */
export function useV3ModeSync(dark: boolean, toggleDark: () => void): void {
  useEffect(() => {
    const query = systemDarkQuery();
    const sync = () => {
      if (wantsDark(getV3Mode(), query?.matches ?? false) !== dark) toggleDark();
    };
    sync();
    query?.addEventListener("change", sync);
    window.addEventListener(V3_MODE_EVENT, sync);
    return () => {
      query?.removeEventListener("change", sync);
      window.removeEventListener(V3_MODE_EVENT, sync);
    };
  }, [dark, toggleDark]);
}
