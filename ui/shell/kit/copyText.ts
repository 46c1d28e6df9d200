// The one way the pages put text on the clipboard: through the host inside the desktop program (the
// web view's own clipboard API needs a user gesture and a permission the host does not give),
// through the browser's clipboard everywhere else.
import { useCallback, useEffect, useRef, useState } from "react";
import { isDesktopHost, writeClipboardText } from "../../desktop";

/** Copies the text; true when it reached the clipboard. */
export async function copyText(text: string): Promise<boolean> {
  try {
    if (isDesktopHost()) await writeClipboardText(text);
    else await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

/**
 * "Copiado" for `ms` after each copy that reached the clipboard; a second copy while it shows
 * starts the moment again, so the word never goes just as the user copied once more.
 */
export function useCopied(ms: number): [boolean, (text: string) => Promise<boolean>] {
  const [copied, setCopied] = useState(false);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const copy = useCallback(
    async (text: string) => {
      if (!(await copyText(text))) return false;
      setCopied(true);
      window.clearTimeout(timer.current);
      timer.current = window.setTimeout(() => setCopied(false), ms);
      return true;
    },
    [ms],
  );
  return [copied, copy];
}
