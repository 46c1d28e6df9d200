import { useEffect, useRef } from "react";
import { setTitlebarTheme } from "./commands";

/** A change of the dark mode reaches the title bar this long after the last change. */
export const TITLEBAR_DELAY_MS = 130;

function send(dark: boolean): void {
  setTitlebarTheme(dark).catch(() => {
    // The title bar keeps its previous theme.
  });
}

/** Keeps the window's title bar in the page's dark mode: at once on mount, then debounced. */
export function useTitlebarTheme(dark: boolean): void {
  const shown = useRef(false);
  useEffect(() => {
    if (!shown.current) {
      shown.current = true;
      send(dark);
      return;
    }
    const timer = window.setTimeout(() => send(dark), TITLEBAR_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [dark]);
}
