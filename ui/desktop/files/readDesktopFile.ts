// A desktop file read whole into an attachment for the voice engine: a picture as Base64 with its
// type, a PDF as its Base64 and the text the box reads out of it, anything else as text.
import { quickExtractPdf } from "../../shell/kiosk";
import { readLocalFileBase64, readLocalTextFile } from "../bridge/commands";
import { desktopFileKind, imageMimeOf } from "./fileKinds";

/** A file waiting to go with the next utterance. */
export interface VoiceAttachment {
  id: string;
  kind: "image" | "text";
  name: string;
  base64?: string;
  mime?: string;
  text?: string;
}

/** An attachment as it goes to the engine, which gives it its id unless the sender does. */
export type NewAttachment = Omit<VoiceAttachment, "id">;

/** What the helper reads files with; the host's commands and the box's PDF reader by default. */
export interface FileReaders {
  readBase64(path: string): Promise<string>;
  readText(path: string): Promise<string>;
  extractPdf(base64: string, name: string): Promise<string>;
}

export const HOST_FILE_READERS: FileReaders = {
  readBase64: readLocalFileBase64,
  readText: readLocalTextFile,
  extractPdf: quickExtractPdf,
};

/**
 * Reads a desktop file whole before anything is attached, so a failure at any step (the host's
 * read, the box's PDF text) leaves nothing half-read behind.
 */
export async function readDesktopFile(
  file: { path: string; name: string },
  readers: FileReaders = HOST_FILE_READERS,
): Promise<NewAttachment> {
  const { path, name } = file;
  switch (desktopFileKind(name)) {
    case "image":
      return {
        name,
        kind: "image",
        mime: imageMimeOf(name),
        base64: await readers.readBase64(path),
      };
    case "pdf": {
      const base64 = await readers.readBase64(path);
      const text = await readers.extractPdf(base64, name);
      return { name, kind: "text", mime: "application/pdf", base64, text };
    }
    case "text":
      return { name, kind: "text", mime: "text/plain", text: await readers.readText(path) };
  }
}

/** The text of a failure as it reached us: the host rejects with plain text, the box with Errors. */
export function failureText(error: unknown): string {
  if (typeof error === "string") return error.trim();
  if (error instanceof Error) return error.message.trim();
  return "";
}
