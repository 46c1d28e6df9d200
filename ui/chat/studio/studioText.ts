// Plain rules of the document studio: which files it opens, how long a text reads, how its
// toolbar names things.
import type { ChatFileRef } from "../types";
import type { DocumentVersion } from "../common/userFiles";

const STUDIO_EXTENSIONS = new Set([".md", ".txt", ".html"]);

/** Files the studio edits: Markdown, text and HTML of the user's cloud without a download address. */
export function isStudioDocument(file: Pick<ChatFileRef, "ext" | "download_url">): boolean {
  return STUDIO_EXTENSIONS.has(String(file.ext ?? "").toLowerCase()) && !file.download_url;
}

export function countWords(text: string): number {
  const trimmed = text.trim();
  return trimmed === "" ? 0 : trimmed.split(/\s+/).length;
}

export const readingMinutes = (words: number) => Math.max(1, Math.round(words / 200));

const ICONS: Record<string, string> = {
  ".md": "📝",
  ".txt": "📄",
  ".docx": "📘",
  ".html": "🌐",
  ".json": "🔧",
};

export const documentIcon = (ext: string) => ICONS[ext.toLowerCase()] ?? "📄";

/** A version's date as day, short month and time ("3 dic, 10:15"). */
export function versionDate(iso: string): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return "";
  const day = date.toLocaleDateString("es-MX", { day: "numeric", month: "short" });
  const time = date.toLocaleTimeString("es-MX", { hour: "2-digit", minute: "2-digit" });
  return `${day}, ${time}`;
}

/** A size in KB with one decimal; none when the box gave no number. */
export function versionSize(size: unknown): string {
  return typeof size === "number" && Number.isFinite(size) ? `${(size / 1024).toFixed(1)} KB` : "";
}

/** "hace un momento", "hace 5 min", "hace 2 h", "hace 3 d" from the version's date. */
export function relativeTime(iso: string, now: number): string {
  const then = new Date(iso).getTime();
  if (Number.isNaN(then)) return "";
  const minutes = Math.floor(Math.max(0, now - then) / 60_000);
  if (minutes < 1) return "hace un momento";
  if (minutes < 60) return `hace ${minutes} min`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `hace ${hours} h`;
  return `hace ${Math.floor(hours / 24)} d`;
}

export type SaveState = "saving" | "dirty" | "saved" | "none";

export function saveState(
  studio: { isSaving: boolean; isDirty: boolean },
  versions: DocumentVersion[],
): SaveState {
  if (studio.isSaving) return "saving";
  if (studio.isDirty) return "dirty";
  return versions.length > 0 ? "saved" : "none";
}

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const HEADING = /^ {0,3}#{1,6}(\s|$)/;

/**
 * The document cut before each heading that is not inside a fenced code block. The preview draws
 * each section on its own, so a keystroke redraws the section it falls in rather than the whole
 * document.
 */
export function markdownSections(text: string): string[] {
  const sections: string[] = [];
  let current: string[] = [];
  let fence: string | null = null;
  for (const line of text.split("\n")) {
    const opener = FENCE.exec(line)?.[1];
    if (fence === null && HEADING.test(line) && current.length > 0) {
      sections.push(current.join("\n"));
      current = [];
    }
    if (opener) {
      if (fence === null) fence = opener[0];
      else if (opener[0] === fence) fence = null;
    }
    current.push(line);
  }
  sections.push(current.join("\n"));
  return sections;
}
