// The classic shell's accent colour on the island: a moment after the shell mounts (once the theme
// has written it on the document) and again whenever an island page says hello.
import { useEffect } from "react";
import { emitIslandAccent, onIslandHello } from "../../desktop";

export const ISLAND_ACCENT_DELAY_MS = 120;

const themeAccent = () => getComputedStyle(document.documentElement).getPropertyValue("--accent");

export function useIslandAccent(accent: () => string = themeAccent): void {
  useEffect(() => {
    const send = () => emitIslandAccent(accent());
    const timer = window.setTimeout(send, ISLAND_ACCENT_DELAY_MS);
    const stop = onIslandHello(send);
    return () => {
      window.clearTimeout(timer);
      stop();
    };
  }, [accent]);
}
