// The one way the pages put text on the clipboard: through the host inside the desktop program (the
// web view's own clipboard API needs a user gesture and a permission the host does not give),
// through the browser's clipboard everywhere else.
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
