import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { readStorage, writeStorage } from "../../platform";
import { findThemePreset, type ThemePreset } from "./presets";

export const DARK_MODE_KEY = "darkMode";
export const THEME_PRESET_KEY = "la_theme";

/** How long the colour cross-fade class stays on the root after a switch of the dark mode. */
export const THEME_TRANSITION_MS = 320;

/** The stored classic dark mode: only the text "true" means dark. */
export function readDarkMode(): boolean {
  return readStorage(DARK_MODE_KEY) === "true";
}

/** The classic dark mode: the class "dark" on the document element, kept in local storage. */
export function useDarkMode(): { dark: boolean; toggleDark: () => void } {
  const [dark, setDark] = useState(readDarkMode);
  const firstRender = useRef(true);

  // Layout effect: the class must be on the root before the first paint, or the page flashes light.
  useLayoutEffect(() => {
    const root = document.documentElement;
    root.classList.toggle("dark", dark);
    if (firstRender.current) {
      // The page opens in its stored mode without animating into it.
      firstRender.current = false;
      return;
    }
    root.classList.add("theme-transition");
    const timer = window.setTimeout(
      () => root.classList.remove("theme-transition"),
      THEME_TRANSITION_MS,
    );
    return () => window.clearTimeout(timer);
  }, [dark]);

  const toggleDark = useCallback(() => {
    setDark((current) => {
      writeStorage(DARK_MODE_KEY, String(!current));
      return !current;
    });
  }, []);

  return { dark, toggleDark };
}

/** Writes a preset's accent colours into the root's custom properties. */
export function applyThemePreset(
  preset: ThemePreset,
  root: HTMLElement = document.documentElement,
) {
  root.style.setProperty("--accent", preset.primary);
  root.style.setProperty("--accent-hover", preset.primaryHover);
  root.style.setProperty("--accent-light", preset.light);
  root.style.setProperty("--accent-light-fg", preset.lightFg);
}

/**
 * The classic colour preset. A stored id that no longer exists shows the default preset but stays
 * stored until the user picks one, so a preset that comes back later is not forgotten.
 */
export function useThemePreset(): {
  theme: ThemePreset;
  themeId: string;
  setTheme: (id: string) => void;
} {
  const [theme, setPreset] = useState(() => findThemePreset(readStorage(THEME_PRESET_KEY)));

  useLayoutEffect(() => applyThemePreset(theme), [theme]);

  const setTheme = useCallback((id: string) => {
    const preset = findThemePreset(id);
    writeStorage(THEME_PRESET_KEY, preset.id);
    setPreset(preset);
  }, []);

  return { theme, themeId: theme.id, setTheme };
}
