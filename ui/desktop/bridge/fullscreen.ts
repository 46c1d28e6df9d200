import { invoke, isDesktopHost } from "../../platform";

let bound = false;

/**
 * F11 toggles the calling window's full screen through the host instead of the web view's own
 * handling. Bound once per page, inside the host only (a plain browser keeps its own F11).
 */
export function bindFullscreenKey(): void {
  if (bound || !isDesktopHost()) return;
  bound = true;
  window.addEventListener("keydown", (event) => {
    if (event.key !== "F11") return;
    event.preventDefault();
    // A held key is one press: auto-repeat would flip the window in and out.
    if (event.repeat) return;
    invoke("desktop_toggle_fullscreen").catch(() => {
      // The window stays as it is.
    });
  });
}
