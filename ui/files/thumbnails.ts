// Pictures of files, fetched as bytes and shown through object addresses kept for the page
// script's life: one per path and modification time, so an unchanged file is fetched once. A file
// that changed gets a new picture, and its old address is released.
import type { BoxResult, CloudApi } from "./cloudApi";
import { blobTypeFor, thumbSource, type Design } from "./kinds";
import { extensionOf, relPath } from "./paths";

interface Kept {
  key: string;
  url: Promise<string | null>;
}

const cache = new Map<string, Kept>();

export interface ThumbFile {
  path: string;
  name: string;
  modified: string;
}

/** The object address of a file's picture, or null for a file without one or a failed fetch. */
export function thumbnailUrl(
  api: CloudApi,
  file: ThumbFile,
  root: string,
  design: Design,
  pdfDpi = 48,
): Promise<string | null> {
  const ext = extensionOf(file.name);
  const rel = relPath(root, file.path);
  const source = thumbSource(ext, design, rel !== null);
  if (!source) return Promise.resolve(null);
  const slot = `${design}|${pdfDpi}|${file.path}`;
  const key = `${file.modified}`;
  const kept = cache.get(slot);
  if (kept?.key === key) return kept.url;
  if (kept) void kept.url.then((url) => url && URL.revokeObjectURL(url));
  const fetchIt = (): Promise<BoxResult<Blob>> => {
    if (source.kind === "raw") return api.raw(file.path);
    if (source.kind === "video-poster") return api.videoPoster(rel ?? "");
    return api.pdfPage(rel ?? "", pdfDpi);
  };
  const url = fetchIt().then((answer) => {
    if (!answer.ok) {
      // A failure is not kept: the next showing tries again.
      cache.delete(slot);
      return null;
    }
    // The picture is typed by what was asked for, never by the answer's own type.
    const type = source.kind === "raw" ? blobTypeFor(ext) : "image/png";
    return URL.createObjectURL(new Blob([answer.value], { type }));
  });
  cache.set(slot, { key, url });
  return url;
}
