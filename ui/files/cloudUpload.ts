// The two designs' uploads. The v3 page sends plain files with the box client's form upload, so it
// can show the bytes sent and cancel; the classic page sends one file after another through the
// usual authenticated fetch. Big media take the chunked path in both.
import { apiFetch, apiUrl, detailText, getAccessToken, sendFormUpload } from "../shell/client";
import {
  CANCELLED_TEXT,
  CONNECTION_CUT_TEXT,
  chunkedUpload,
  type Fetcher,
  type UploadOutcome,
} from "./chunkedUpload";
import { extensionOf, joinOwn, joinPath } from "./paths";
import { uploadRoute } from "./kinds";
import { v3Size } from "./sizes";

export const EXPIRED_TEXT = "Tu sesión venció: vuelve a entrar";

export const tooBigText = (size: number) =>
  `Pesa ${v3Size(size)}: arriba de 150 MB solo se suben videos y audios`;

/** Where a v3 upload ended up: the multipart target, or the chunked upload's `rel_path`. */
export type CloudUploadResult =
  { ok: true; place: string; relPath: boolean } | { ok: false; error: string; cancelled?: boolean };

export interface CloudUpload {
  cancel(): void;
  outcome: Promise<CloudUploadResult>;
}

export interface CloudUploadDeps {
  request?: Fetcher;
  makeXhr?: () => XMLHttpRequest;
}

function uploadForm(target: string, file: Blob, name: string): FormData {
  const form = new FormData();
  form.append("path", target);
  form.append("overwrite", "false");
  form.append("file", file, name);
  return form;
}

/** A v3 upload of one file into a folder; `onProgress` gets the bytes sent. */
export function startCloudUpload(
  file: File,
  folder: string,
  onProgress: (bytes: number) => void,
  { request = apiFetch, makeXhr = () => new XMLHttpRequest() }: CloudUploadDeps = {},
): CloudUpload {
  let cancelled = false;
  let abort: (() => void) | null = null;
  const cancel = () => {
    cancelled = true;
    abort?.();
  };
  const route = uploadRoute(file.size, extensionOf(file.name), "v3");
  if (route === "refused") {
    return { cancel, outcome: Promise.resolve({ ok: false, error: tooBigText(file.size) }) };
  }
  if (route === "chunked") {
    const outcome = chunkedUpload({
      file,
      name: file.name,
      design: "v3",
      onOffset: onProgress,
      isCancelled: () => cancelled,
      request,
    }).then((result: UploadOutcome): CloudUploadResult =>
      result.ok ? { ok: true, place: result.relPath ?? "", relPath: true } : result,
    );
    return { cancel, outcome };
  }

  const target = joinOwn(folder, file.name);
  const token = getAccessToken();
  if (!token) return { cancel, outcome: Promise.resolve({ ok: false, error: EXPIRED_TEXT }) };
  const upload = sendFormUpload({
    url: apiUrl("files/upload"),
    token,
    form: uploadForm(target, file, file.name),
    onProgress: (sent) => onProgress(sent),
    makeXhr,
  });
  abort = upload.abort;
  const outcome = upload.reply.then((answer): CloudUploadResult => {
    if (answer.type === "aborted") return { ok: false, error: CANCELLED_TEXT, cancelled: true };
    if (answer.type !== "answer") return { ok: false, error: CONNECTION_CUT_TEXT };
    if (answer.status >= 200 && answer.status < 300) {
      onProgress(file.size);
      return { ok: true, place: target, relPath: false };
    }
    return {
      ok: false,
      error: detailText(answer.body) ?? `No se pudo subir (error ${answer.status})`,
    };
  });
  return { cancel, outcome };
}

/** One classic upload: big media in chunks (percent to `onPercent`), every other file as a form. */
export async function classicUpload(
  file: File,
  folder: string,
  onPercent: (percent: number) => void = () => undefined,
  request: Fetcher = apiFetch,
): Promise<UploadOutcome> {
  if (uploadRoute(file.size, extensionOf(file.name), "classic") === "chunked") {
    return chunkedUpload({
      file,
      name: file.name,
      design: "classic",
      onOffset: (offset) => onPercent(Math.round((offset / file.size) * 100)),
      request,
    });
  }
  // Text files go as their bytes too: read as text they would lose a non-UTF-8 encoding, and a
  // write would replace a file of the same name.
  let response: Response;
  try {
    response = await request(apiUrl("files/upload"), {
      method: "POST",
      body: uploadForm(joinPath(folder, file.name), file, file.name),
    });
  } catch (error) {
    return { ok: false, error: String((error as Error)?.message ?? error) };
  }
  if (response.ok) return { ok: true, relPath: null };
  const body: unknown = await response.json().catch(() => null);
  return { ok: false, error: detailText(body) ?? `HTTP ${response.status}` };
}

export interface ClassicBatchReport {
  /** Shown for each failure; the next file follows. */
  failed(text: string): void;
  /** Shown at the end when at least one file arrived. */
  summary(text: string): void;
}

/** The classic page's pick or drop: one file after the other, then the count of those that went. */
export async function classicUploadAll(
  files: readonly File[],
  folder: string,
  report: ClassicBatchReport,
  onPercent?: (name: string, percent: number) => void,
  request?: Fetcher,
): Promise<number> {
  let sent = 0;
  for (const file of files) {
    const result = await classicUpload(
      file,
      folder,
      (percent) => onPercent?.(file.name, percent),
      request,
    );
    if (result.ok) sent += 1;
    else report.failed(`Error al subir ${file.name}: ${result.error}`);
  }
  if (sent > 0) report.summary(`${sent}/${files.length} archivo(s) subido(s)`);
  return sent;
}
