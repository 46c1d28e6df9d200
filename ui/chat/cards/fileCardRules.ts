// Plain rules of the file card: its size text, which buttons it offers, where its bytes are, and
// how a preview's text is shaped.
import { apiUrl } from "../../shell/client";
import type { ChatFileRef } from "../types";
import { downloadAddress } from "../common/userFiles";
import { isStudioDocument } from "../studio/studioText";

/** "{n} B" under 1024, "{x.x} KB" under 1 MiB, else "{x.x} MB"; nothing for a size that is no number. */
export function fileCardSize(size: unknown): string {
  if (typeof size !== "number" || !Number.isFinite(size) || size < 0) return "";
  if (size < 1024) return `${size} B`;
  if (size < 1024 * 1024) return `${(size / 1024).toFixed(1)} KB`;
  return `${(size / (1024 * 1024)).toFixed(1)} MB`;
}

const IMAGE_TYPES: Record<string, string> = {
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".jpeg": "image/jpeg",
  ".webp": "image/webp",
  ".gif": "image/gif",
};
const TEXT_PREVIEWS = new Set([".md", ".txt", ".csv", ".json", ".html"]);

export type PreviewKind = "image" | "pdf" | "markdown" | "csv" | "json" | "text";

const extOf = (file: Pick<ChatFileRef, "ext">) => String(file.ext ?? "").toLowerCase();

export function previewKind(file: Pick<ChatFileRef, "ext">): PreviewKind | null {
  const ext = extOf(file);
  if (ext in IMAGE_TYPES) return "image";
  if (ext === ".pdf") return "pdf";
  if (!TEXT_PREVIEWS.has(ext)) return null;
  if (ext === ".md") return "markdown";
  if (ext === ".csv") return "csv";
  if (ext === ".json") return "json";
  return "text";
}

/**
 * The type a preview's bytes are shown under, taken from the extension and never from the box's
 * answer: a file named ".pdf" that the box labels text/html still cannot run as a page.
 */
export function previewBlobType(file: Pick<ChatFileRef, "ext">): string {
  const ext = extOf(file);
  return IMAGE_TYPES[ext] ?? (ext === ".pdf" ? "application/pdf" : "text/plain");
}

export interface CardButtons {
  studio: boolean;
  preview: boolean;
}

export function cardButtons(file: ChatFileRef, canOpenInStudio: boolean): CardButtons {
  const studio = canOpenInStudio && isStudioDocument(file);
  return { studio, preview: !studio && previewKind(file) !== null };
}

/** The file's bytes: its download address under `apiBase`, else the cloud's download by path. */
export function fileAddress(file: ChatFileRef): string {
  return file.download_url ? apiUrl(file.download_url) : downloadAddress(file.rel_path);
}

/** Where a text preview reads from: the download address when there is one, else the text call. */
export function textPreviewAddress(file: ChatFileRef): string | null {
  return file.download_url ? apiUrl(file.download_url) : null;
}

const unquote = (cell: string) => cell.trim().replace(/^"/, "").replace(/"$/, "");

/** The CSV preview: the header line and at most 50 rows, cells split at every comma. */
export function csvTable(text: string, maxRows = 50): { header: string[]; rows: string[][] } {
  const lines = text.trim().split(/\r?\n/);
  const [first = "", ...rest] = lines;
  const split = (line: string) => line.split(",").map(unquote);
  return { header: split(first), rows: rest.slice(0, maxRows).map(split) };
}

/** JSON with two-space indents; the text as it came when it does not parse. */
export function prettyJson(text: string): string {
  try {
    return JSON.stringify(JSON.parse(text), null, 2);
  } catch {
    return text;
  }
}

/** The extension without its dot, for the card's badge. */
export const extensionLabel = (file: Pick<ChatFileRef, "ext">) =>
  String(file.ext ?? "").replace(/^\./, "");
