// Which page each window of the program renders. One page, index.html, serves the three windows
// and a plain browser; the host loads the island and the stage with their fragment.
import { currentWindow } from "../platform";

export type WindowLabel = "main" | "island" | "stage";

const WINDOWS: readonly WindowLabel[] = ["main", "island", "stage"];

/**
 * The window a page belongs to. Inside the host its label decides, whatever the address says: a
 * page reloaded at another window's fragment (by a script that reached the address bar) still
 * draws its own window. Only a plain browser, which has no label, goes by the fragment.
 */
export function windowOfPage(fragment: string, label: string | undefined): WindowLabel {
  if (label !== undefined) {
    return (WINDOWS as readonly string[]).includes(label) ? (label as WindowLabel) : "main";
  }
  if (fragment.startsWith("#island")) return "island";
  if (fragment.startsWith("#stage")) return "stage";
  return "main";
}

/**
 * This page's window, read before the first render: the label is a plain property of the host's
 * bridge, so no window ever starts another window's work, not even for one frame.
 */
export function thisWindow(): WindowLabel {
  return windowOfPage(window.location.hash, currentWindow()?.label);
}
