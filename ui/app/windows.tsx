// Which page each window of the program renders. One page, index.html, serves the three windows
// and a plain browser; the host loads the island and the stage with their fragment.
import { currentWindow } from "../platform";

export type WindowLabel = "main" | "island" | "stage";

/**
 * The window a page belongs to: its fragment first, so a plain browser can open the island's or
 * the stage's page, then the host's label for the window; anything else is the main window.
 */
export function windowOfPage(fragment: string, label: string | undefined): WindowLabel {
  if (fragment.startsWith("#island")) return "island";
  if (fragment.startsWith("#stage")) return "stage";
  return label === "island" || label === "stage" ? label : "main";
}

/**
 * This page's window, read before the first render: the label is a plain property of the host's
 * bridge, so no window ever starts another window's work, not even for one frame.
 */
export function thisWindow(): WindowLabel {
  return windowOfPage(window.location.hash, currentWindow()?.label);
}
