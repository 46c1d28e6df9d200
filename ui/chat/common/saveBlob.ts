// Saving fetched bytes as a file the user keeps: a temporary object address handed to a link with
// a download name. The address is released a little later, once the download has taken the bytes.

/** How long the object address lives after the click, in milliseconds. */
export const OBJECT_URL_LIFETIME_MS = 5000;

interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
}

export function saveBlob(blob: Blob, name: string, timers: Timers = window): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.rel = "noopener";
  document.body.append(link);
  link.click();
  link.remove();
  timers.setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
}
