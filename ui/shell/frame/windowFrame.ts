// The main window's own frame while the v3 design draws its title bar: the system decorations come
// off while it is mounted, and the maximise button follows the window. Every call is best effort:
// a refusal leaves the window as it was, and a plain browser has no window to change.
import { useCallback, useEffect, useState } from "react";
import { currentWindow, type CurrentWindow } from "../../platform";

/** The main window, or null in a plain browser and in the other windows. */
export function mainWindow(): CurrentWindow | null {
  const window = currentWindow();
  return window?.label === "main" ? window : null;
}

const ignore = () => undefined;

/** Whether the main window is maximised, read at mount and after every resize of the page. */
export function useWindowMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    const frame = mainWindow();
    if (!frame) return;
    let active = true;
    const read = () =>
      void frame.isMaximized().then((value) => {
        if (active && typeof value === "boolean") setMaximized(value);
      }, ignore);
    read();
    window.addEventListener("resize", read);
    return () => {
      active = false;
      window.removeEventListener("resize", read);
    };
  }, []);
  return maximized;
}

/** Removes the system title bar for as long as the caller is mounted. */
export function useOwnTitleBar(): void {
  useEffect(() => {
    const frame = mainWindow();
    if (!frame) return;
    frame.setDecorations(false).catch(ignore);
    return () => void frame.setDecorations(true).catch(ignore);
  }, []);
}

export interface WindowActions {
  minimize(): void;
  toggleMaximize(): void;
  /** Hides the main window; the host keeps the program running. */
  close(): void;
  startDragging(): void;
}

/** The title bar's window buttons. */
export function useWindowActions(): WindowActions {
  const act = useCallback((operation: (frame: CurrentWindow) => Promise<void>) => {
    const frame = mainWindow();
    if (frame) operation(frame).catch(ignore);
  }, []);
  return {
    minimize: () => act((frame) => frame.minimize()),
    toggleMaximize: () => act((frame) => frame.toggleMaximize()),
    close: () => act((frame) => frame.close()),
    startDragging: () => act((frame) => frame.startDragging()),
  };
}
