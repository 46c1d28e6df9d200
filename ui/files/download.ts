// Saving what the box sends as a file on this computer. The name comes from the answer's
// Content-Disposition and is cut to a bare base name before it reaches the link, so a name from
// the box can never point the download at another folder. Inside the desktop host the web view's
// download goes to the host's own handler, which applies the same rule; in a browser it is the
// browser's own download.
import { apiFetch, apiUrl, detailText, type Fetcher } from "../shell/client";
import { lastSegment } from "./paths";

/** How long the object address lives after the click: the download has taken the bytes by then. */
export const SAVE_URL_LIFETIME_MS = 1000;
export const DEFAULT_DOWNLOAD_NAME = "descarga";

/** A name reduced to its last piece: no "/", "\" or "." / ".." pieces; empty gives "". */
export function baseName(name: string): string {
  const pieces = name
    .split(/[\\/]/)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "" && piece !== "." && piece !== "..");
  return pieces[pieces.length - 1] ?? "";
}

function decodeExtended(value: string): string | null {
  // RFC 5987: charset'language'percent-encoded; only UTF-8 (and its ASCII subset) is read.
  const match = /^([\w!#$%&+^`{}~-]*)'[^']*'(.*)$/.exec(value.trim().replace(/^"(.*)"$/, "$1"));
  if (!match || !/^(utf-8|us-ascii)?$/i.test(match[1])) return null;
  try {
    return decodeURIComponent(match[2]);
  } catch {
    return null;
  }
}

/**
 * The file name a Content-Disposition gives: the `filename*` value decoded, else a quoted
 * `filename`, else a bare one; a form that cannot be read gives way to the next. Null without any.
 */
export function dispositionName(header: string | null): string | null {
  if (!header) return null;
  const extended = /(?:^|;)\s*filename\*\s*=\s*("[^"]*"|[^;]*)/i.exec(header);
  const decoded = extended ? decodeExtended(extended[1]) : null;
  if (decoded && baseName(decoded)) return decoded;
  const quoted = /(?:^|;)\s*filename\s*=\s*"((?:[^"\\]|\\.)*)"/i.exec(header);
  if (quoted && baseName(quoted[1].replace(/\\(.)/g, "$1"))) {
    return quoted[1].replace(/\\(.)/g, "$1");
  }
  const bare = /(?:^|;)\s*filename\s*=\s*([^";\s][^;]*)/i.exec(header);
  if (bare && baseName(bare[1])) return bare[1].trim();
  return null;
}

/** The name a saved answer gets: the header's base name, else the fallback's, else "descarga". */
export function savedName(header: string | null, fallback: string): string {
  return baseName(dispositionName(header) ?? "") || baseName(fallback) || DEFAULT_DOWNLOAD_NAME;
}

interface SaveDeps {
  setTimeout(callback: () => void, ms: number): unknown;
}

/** Saves an answer's bytes under its Content-Disposition name (or the default); gives the name. */
export async function saveResponseBlob(
  response: Response,
  defaultName: string,
  deps: SaveDeps = window,
): Promise<string> {
  const name = savedName(response.headers.get("Content-Disposition"), defaultName);
  const blob = await response.blob();
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.rel = "noopener";
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  deps.setTimeout(() => URL.revokeObjectURL(url), SAVE_URL_LIFETIME_MS);
  return name;
}

export type DownloadReport =
  | { phase: "start"; text: string }
  | { phase: "done"; name: string }
  | { phase: "failed"; text: string };

export interface DownloadOptions {
  isDir: boolean;
  /** Told the start, the end and a failure, in that order. */
  report?: (report: DownloadReport) => void;
  request?: Fetcher;
}

/** The start text of a download: a folder is zipped first. */
export function downloadStartText(path: string, isDir: boolean): string {
  return `${isDir ? "Preparando ZIP de " : "Descargando "}"${lastSegment(path)}"…`;
}

/** Downloads a file, or a folder as a ZIP, of the box; gives the saved name, or null on failure. */
export async function downloadBoxPath(
  path: string,
  { isDir, report = () => undefined, request = apiFetch }: DownloadOptions,
): Promise<string | null> {
  report({ phase: "start", text: downloadStartText(path, isDir) });
  let response: Response;
  try {
    response = await request(apiUrl(`files/download?${new URLSearchParams({ path })}`));
  } catch {
    report({ phase: "failed", text: "No se pudo descargar" });
    return null;
  }
  if (!response.ok) {
    const body: unknown = await response.json().catch(() => null);
    report({ phase: "failed", text: detailText(body) ?? `HTTP ${response.status}` });
    return null;
  }
  const last = lastSegment(path);
  try {
    const name = await saveResponseBlob(response, isDir && last ? `${last}.zip` : last);
    report({ phase: "done", name });
    return name;
  } catch {
    report({ phase: "failed", text: "No se pudo descargar" });
    return null;
  }
}
