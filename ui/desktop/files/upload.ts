// Files of this computer (and files chosen in a page) sent to the user's cloud on the box as one
// multipart form, with the bytes' progress; the box takes this upload without a workspace header.
import { apiUrl, detailText, getAccessToken, sendFormUpload } from "../../shell/client";
import { readUploadBase64 } from "../bridge/commands";
import { uploadMimeOf } from "./fileKinds";

/** The largest file the box takes here: 150 MiB. */
export const UPLOAD_LIMIT_BYTES = 150 * 1024 * 1024;
export const UPLOAD_TIMEOUT_MS = 300_000;

export const UPLOAD_TEXTS = {
  expired: "Sesión expirada. Inicia sesión de nuevo.",
  tooBig: "Pesa más de 150 MB.",
  badAnswer: "Respuesta inválida del servidor.",
  offline: "No se pudo conectar con el servidor.",
  timedOut: "La subida tardó demasiado.",
  failed: (status: number) => `No se pudo subir (error ${status}).`,
} as const;

/** How far an upload went, from 0 to 1. */
export type UploadProgressFn = (fraction: number) => void;

export interface UploadDeps {
  token(): string | null;
  url(path: string): string;
  readBase64(path: string): Promise<string>;
  makeXhr(): XMLHttpRequest;
}

const PAGE_DEPS: UploadDeps = {
  token: getAccessToken,
  url: apiUrl,
  readBase64: readUploadBase64,
  makeXhr: () => new XMLHttpRequest(),
};

/** The host rejects with plain text and the page with Errors; both become an Error to show. */
const asError = (failure: unknown): Error =>
  failure instanceof Error ? failure : new Error(String(failure));

// Decoded in slices of 3 MiB, each its own buffer: a file of 150 MB never stands as one binary
// string, nor as one buffer that the browser must copy whole into the request.
const SLICE_CHARS = 4 * 1024 * 1024;

/** The bytes of standard Base64 text, in slices. */
export function decodeBase64(base64: string): Uint8Array<ArrayBuffer>[] {
  // The host's Base64 has no line breaks; only other text pays for a cleaned copy.
  const clean = /\s/.test(base64) ? base64.replace(/\s+/g, "") : base64;
  const parts: Uint8Array<ArrayBuffer>[] = [];
  for (let start = 0; start < clean.length; start += SLICE_CHARS) {
    const binary = atob(clean.slice(start, start + SLICE_CHARS));
    const part = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) part[i] = binary.charCodeAt(i);
    parts.push(part);
  }
  return parts;
}

/**
 * Sends one blob to the cloud under `name`; resolves with the box's record of the stored file and
 * rejects with an Error whose message is the Spanish text to show.
 */
export function uploadBlob(
  blob: Blob,
  name: string,
  progress: UploadProgressFn = () => undefined,
  deps: UploadDeps = PAGE_DEPS,
): Promise<unknown> {
  const token = deps.token();
  if (!token) return Promise.reject(new Error(UPLOAD_TEXTS.expired));
  if (blob.size > UPLOAD_LIMIT_BYTES) return Promise.reject(new Error(UPLOAD_TEXTS.tooBig));
  const form = new FormData();
  form.append("file", blob, name);
  const { reply } = sendFormUpload({
    url: deps.url("user-files/upload"),
    token,
    form,
    headers: { Accept: "application/json" },
    timeoutMs: UPLOAD_TIMEOUT_MS,
    makeXhr: deps.makeXhr,
    onProgress: (sent, total) => {
      if (total !== null && total > 0) progress(Math.min(1, sent / total));
    },
  });
  return reply.then((answer) => {
    if (answer.type === "timeout") throw new Error(UPLOAD_TEXTS.timedOut);
    // Nothing here aborts an upload; were one stopped, it reads as a lost connection.
    if (answer.type !== "answer") throw new Error(UPLOAD_TEXTS.offline);
    const { status, body, json } = answer;
    if (status >= 200 && status < 300) {
      if (json && typeof body === "object" && body !== null) {
        return (body as { file?: unknown }).file ?? null;
      }
      throw new Error(UPLOAD_TEXTS.badAnswer);
    }
    throw new Error((json ? detailText(body) : null) ?? UPLOAD_TEXTS.failed(status));
  });
}

/** Reads a local file through the host (its own 150 MB refusal included) and uploads it. */
export async function uploadLocalFile(
  path: string,
  name: string,
  progress: UploadProgressFn = () => undefined,
  deps: UploadDeps = PAGE_DEPS,
): Promise<unknown> {
  if (!deps.token()) throw new Error(UPLOAD_TEXTS.expired);
  let base64: string;
  try {
    base64 = await deps.readBase64(path);
  } catch (failure) {
    throw asError(failure);
  }
  const blob = new Blob(decodeBase64(base64), { type: uploadMimeOf(name) });
  return uploadBlob(blob, name, progress, deps);
}
