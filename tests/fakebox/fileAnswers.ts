// How the box answers with a file's bytes: the type by the name's extension and, for a download,
// the name in Content-Disposition (an ASCII fallback beside the UTF-8 form).
import type { Answer } from "./server";
import { extensionOf } from "./cloudTree";

export const CONTENT_TYPES: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  svg: "image/svg+xml",
  pdf: "application/pdf",
  txt: "text/plain; charset=utf-8",
  md: "text/markdown; charset=utf-8",
  csv: "text/csv; charset=utf-8",
  json: "application/json",
  mp4: "video/mp4",
  mp3: "audio/mpeg",
  zip: "application/zip",
};

/** A Content-Disposition with an ASCII fallback and the UTF-8 name, as the box writes it. */
export function attachment(name: string): string {
  const ascii = name.replace(/[^\x20-\x7e]/g, "_").replace(/["\\]/g, "_");
  return `attachment; filename="${ascii}"; filename*=UTF-8''${encodeURIComponent(name)}`;
}

export function bytesAnswer(bytes: Uint8Array, name: string, download = false): Answer {
  const headers: Record<string, string> = {
    "Content-Type": CONTENT_TYPES[extensionOf(name)] ?? "application/octet-stream",
    "Content-Length": String(bytes.length),
  };
  if (download) headers["Content-Disposition"] = attachment(name);
  return { headers, chunks: [bytes] };
}
