// Whether the page is dark right now: the document's "dark" class, watched as it changes.
import { useSyncExternalStore } from "react";

function subscribe(onChange: () => void) {
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ["class"] });
  return () => observer.disconnect();
}

const isDark = () => document.documentElement.classList.contains("dark");

export const useDarkPage = () => useSyncExternalStore(subscribe, isDark, () => false);
