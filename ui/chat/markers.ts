// The hidden markers: files and attachments travel to the box inside a stored message's text, as
// a last line holding an HTML comment with Base64 of a JSON array. Their contents come back from
// the box, so they are only ever parsed as JSON, checked field by field, and never rendered.
import type { ChatAttachmentChip, ChatFileRef } from "./types";

type MarkerName = "FILES" | "AFILES" | "ATT";

// Only the Base64 alphabet and "=" count as a marker's content; anything else is plain text.
const MARKER = /\n?<!--_(FILES|AFILES|ATT)_:([A-Za-z0-9+/=]*)-->/g;

function toBase64(text: string): string {
  let binary = "";
  for (const byte of new TextEncoder().encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary);
}

function fromBase64(base64: string): string | null {
  try {
    const binary = atob(base64);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return null;
  }
}

const marker = (name: MarkerName, items: unknown[]) =>
  `\n<!--_${name}_:${toBase64(JSON.stringify(items))}-->`;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** A file reference as the box reports it, or null when the value is not one. */
export function asFileRef(value: unknown): ChatFileRef | null {
  if (!isObject(value) || typeof value.name !== "string") return null;
  const ref: ChatFileRef = {
    name: value.name,
    ext: typeof value.ext === "string" ? value.ext : "",
    size: typeof value.size === "number" && Number.isFinite(value.size) ? value.size : 0,
    rel_path: typeof value.rel_path === "string" ? value.rel_path : "",
  };
  if (typeof value.download_url === "string") ref.download_url = value.download_url;
  if (typeof value.subfolder === "string") ref.subfolder = value.subfolder;
  return ref;
}

function asChip(value: unknown): ChatAttachmentChip | null {
  if (!isObject(value) || typeof value.name !== "string") return null;
  const chip: ChatAttachmentChip = {
    name: value.name,
    type: typeof value.type === "string" ? value.type : "",
  };
  if (typeof value.thumb === "string") chip.thumb = value.thumb;
  return chip;
}

/** An assistant message's content as it is stored: the text plus the two file markers. */
export function withFileMarkers(
  content: string,
  createdFiles?: ChatFileRef[],
  attachedFiles?: ChatFileRef[],
): string {
  let out = content;
  if (createdFiles?.length) out += marker("FILES", createdFiles);
  if (attachedFiles?.length) out += marker("AFILES", attachedFiles);
  return out;
}

/** A user message's content with its attachment chips (name, type, thumbnail when present). */
export function withAttachmentMarker(content: string, attachments?: ChatAttachmentChip[]): string {
  if (!attachments?.length) return content;
  const chips = attachments.map(({ name, type, thumb }) =>
    thumb === undefined ? { name, type } : { name, type, thumb },
  );
  return content + marker("ATT", chips);
}

/** The text without any of the three markers: what goes back to the box as history. */
export const withoutMarkers = (content: string): string => content.replace(MARKER, "");

export interface ReadMarkers {
  content: string;
  createdFiles?: ChatFileRef[];
  attachedFiles?: ChatFileRef[];
  attachments?: ChatAttachmentChip[];
}

function decodeList<T>(base64: string, item: (value: unknown) => T | null): T[] {
  const text = fromBase64(base64);
  if (text === null) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.map(item).filter((x): x is T => x !== null);
}

/** A stored text with its markers removed and turned back into fields; bad ones are dropped. */
export function readMarkers(stored: string): ReadMarkers {
  const out: ReadMarkers = { content: withoutMarkers(stored) };
  for (const [, name, base64] of stored.matchAll(MARKER)) {
    if (name === "ATT") {
      const chips = decodeList(base64, asChip);
      if (chips.length) out.attachments = [...(out.attachments ?? []), ...chips];
    } else {
      const files = decodeList(base64, asFileRef);
      if (!files.length) continue;
      if (name === "FILES") out.createdFiles = [...(out.createdFiles ?? []), ...files];
      else out.attachedFiles = [...(out.attachedFiles ?? []), ...files];
    }
  }
  return out;
}
