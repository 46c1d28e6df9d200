// Files from the desktop (the file manager's verbs, a drop, the file the program was started with)
// and from a page's own file picker, turned into attachments for the voice engine. The kiosk pages
// and the home screens share it: one reading rule, one set of extension lists.
import {
  desktopFileKind,
  failureText,
  fileEnding,
  HOST_FILE_READERS,
  IMAGE_MIME_TYPES,
  imageMimeOf,
  readDesktopFile,
  type FileIntent,
  type FileReaders,
  type NewAttachment,
} from "../../desktop";
import { quickExtractPdf } from "../kiosk";

// The lists and the reader live with the desktop's other file rules; the pages here keep their names.
export {
  desktopFileKind,
  failureText,
  FALLBACK_IMAGE_MIME,
  fileEnding,
  HOST_FILE_READERS,
  IMAGE_MIME_TYPES,
  imageMimeOf,
  readDesktopFile,
} from "../../desktop";
export type { DesktopFileKind, FileReaders, NewAttachment } from "../../desktop";

/** The endings the v3 kiosk page reads at all; anything else it refuses. */
export const KIOSK_READABLE_ENDINGS: readonly string[] = [
  ...Object.keys(IMAGE_MIME_TYPES),
  "pdf",
  "txt",
  "md",
  "csv",
  "json",
  "log",
  "xml",
  "htm",
  "html",
  "yml",
  "yaml",
  "ini",
  "py",
  "js",
  "ts",
  "tsx",
  "jsx",
  "css",
  "sql",
  "sh",
  "rs",
  "go",
  "java",
  "c",
  "cpp",
  "h",
];

/** What the classic pages' file pickers offer. */
export const CLASSIC_PICKER_ACCEPT =
  "image/*,.pdf,.txt,.md,.markdown,.csv,.json,.log,.xml,.html,.rtf,text/*";

/** Whether the v3 kiosk page reads a file of this name (any letter case). */
export function kioskReadableFile(name: string): boolean {
  return KIOSK_READABLE_ENDINGS.includes(fileEnding(name));
}

/** The engine's side of a file: attach it, then maybe ask something about it. */
export interface FileTarget {
  attachFile(attachment: NewAttachment): void;
  sendText(text: string): Promise<void>;
}

/** What an action asks right after the file is attached; "attach" and "ask" ask nothing. */
export function actionQuestion(action: string): string | null {
  if (action === "summarize") return "Resúmelo";
  if (action === "explain") return "Explícame esto";
  return null;
}

/** Reads the intent's file, attaches it and asks what its action asks. Failures reject. */
export async function attachDesktopFile(
  intent: FileIntent,
  target: FileTarget,
  readers: FileReaders = HOST_FILE_READERS,
): Promise<void> {
  const attachment = await readDesktopFile(intent, readers);
  target.attachFile(attachment);
  const question = actionQuestion(intent.action);
  if (question) await target.sendText(question);
}

function readWith(file: Blob, how: "text" | "dataUrl"): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : "");
    reader.onerror = () => reject(reader.error ?? new Error("No se pudo leer el archivo"));
    if (how === "text") reader.readAsText(file);
    else reader.readAsDataURL(file);
  });
}

/** The Base64 part of a data URL. */
function base64Of(dataUrl: string): string {
  const comma = dataUrl.indexOf(",");
  return comma >= 0 ? dataUrl.slice(comma + 1) : "";
}

/** Reads a file chosen in a page's picker with the browser's file reader. */
export async function readPickedFile(
  file: File,
  extractPdf: FileReaders["extractPdf"] = quickExtractPdf,
): Promise<NewAttachment> {
  const { name } = file;
  const kind = file.type.startsWith("image/") ? "image" : desktopFileKind(name);
  switch (kind) {
    case "image":
      return {
        name,
        kind: "image",
        mime: file.type || imageMimeOf(name),
        base64: base64Of(await readWith(file, "dataUrl")),
      };
    case "pdf": {
      const base64 = base64Of(await readWith(file, "dataUrl"));
      const text = await extractPdf(base64, name);
      return { name, kind: "text", mime: "application/pdf", base64, text };
    }
    case "text":
      return {
        name,
        kind: "text",
        mime: file.type || "text/plain",
        text: await readWith(file, "text"),
      };
  }
}

/** The classic pages' notice for a file that could not be read or attached. */
export function classicFileNotice(error: unknown, how: "read" | "attach", name: string): string {
  return failureText(error) || `${how === "read" ? "No pude leer" : "No pude adjuntar"} "${name}".`;
}
