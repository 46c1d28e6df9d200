// Which page each window of the program renders. One page, index.html, serves the three windows
// and a plain browser; the host loads the island and the stage with their fragment.
import type { ComponentType } from "react";
import { currentWindow } from "../platform";

export type WindowLabel = "main" | "island" | "stage";

const FRAGMENTS: Record<string, WindowLabel> = { "#island": "island", "#stage": "stage" };

/**
 * The window a page belongs to: its fragment first, so a plain browser can open the island's or
 * the stage's page, then the host's label for the window; anything else is the main window.
 */
export function windowOfPage(fragment: string, label: string | undefined): WindowLabel {
  const fromFragment = FRAGMENTS[fragment];
  if (fromFragment) return fromFragment;
  return label === "island" || label === "stage" ? label : "main";
}

/** This page's window, read before the first render so no window starts another's work. */
export function thisWindow(): WindowLabel {
  return windowOfPage(window.location.hash, currentWindow()?.label);
}

// The screens mount here as they land; until then every window shows an empty root.
function EmptyPage() {
  return null;
}

const WINDOW_PAGES: Record<WindowLabel, ComponentType> = {
  main: EmptyPage,
  island: EmptyPage,
  stage: EmptyPage,
};

/** The page of one window. */
export function WindowPage({ label }: { label: WindowLabel }) {
  const Page = WINDOW_PAGES[label];
  return <Page />;
}
