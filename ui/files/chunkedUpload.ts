// Big media go to the box in 8 MiB pieces, so an upload that breaks resumes where the box stopped
// instead of from the start. The box's offset is the one truth: a 409 names it in X-Offset, and
// every success names it in `offset`. Both are read strictly, and a box that keeps refusing
// without moving ends the upload instead of taking the same chunk forever.
import { apiFetch, apiUrl, detailText, type Fetcher } from "../shell/client";
import { field } from "./entries";
import type { Design } from "./kinds";

export const CHUNK_BYTES = 8 * 1024 * 1024;
/** Consecutive 409 answers without a stored byte that end the upload. */
export const MAX_STALLED_CONFLICTS = 5;

export const CANCELLED_TEXT = "Cancelada";
export const STALLED_TEXT = "La caja no acepta el siguiente trozo: la subida se detuvo";
export const BAD_OFFSET_TEXT = "La caja dio una posición de subida que no se puede usar";
export const CONNECTION_CUT_TEXT = "Se cortó la conexión";

export type { Fetcher };

export type UploadOutcome =
  { ok: true; relPath: string | null } | { ok: false; error: string; cancelled?: boolean };

export interface ChunkedUploadOptions {
  file: Blob;
  name: string;
  design: Design;
  /** The bytes the box holds after each chunk. */
  onOffset?: (offset: number) => void;
  /** Asked before each chunk. */
  isCancelled?: () => boolean;
  request?: Fetcher;
}

/** The bytes of a slice; through FileReader where a Blob cannot read itself. */
function readSlice(blob: Blob): Promise<ArrayBuffer> {
  if (typeof blob.arrayBuffer === "function") return blob.arrayBuffer();
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as ArrayBuffer);
    reader.onerror = () => reject(reader.error ?? new Error("No pude leer el archivo"));
    reader.readAsArrayBuffer(blob);
  });
}

/** A whole, non-negative byte count no larger than the size; anything else is no offset. */
export function strictOffset(value: unknown, size: number): number | null {
  const number =
    typeof value === "number"
      ? value
      : typeof value === "string" && /^\d+$/.test(value.trim())
        ? Number(value.trim())
        : NaN;
  return Number.isSafeInteger(number) && number >= 0 && number <= size ? number : null;
}

/** The answer's text and JSON; `cut` when the connection broke while the body came. */
async function readBody(
  response: Response,
): Promise<{ text: string; json: unknown; cut: boolean }> {
  let text: string;
  try {
    text = await response.text();
  } catch {
    return { text: "", json: null, cut: true };
  }
  try {
    return { text, json: JSON.parse(text) as unknown, cut: false };
  } catch {
    return { text, json: null, cut: false };
  }
}

/** The failure text of a refused step, each design in its own words. */
async function refusal(step: string, response: Response, design: Design): Promise<string> {
  const { text, json } = await readBody(response);
  if (design === "classic") return `${step} ${response.status}: ${text.slice(0, 120)}`;
  return detailText(json) ?? `No se pudo subir (error ${response.status})`;
}

export async function chunkedUpload({
  file,
  name,
  design,
  onOffset = () => undefined,
  isCancelled = () => false,
  request = apiFetch,
}: ChunkedUploadOptions): Promise<UploadOutcome> {
  const size = file.size;
  const cut = (error: unknown): UploadOutcome => ({
    ok: false,
    error: design === "v3" ? CONNECTION_CUT_TEXT : String((error as Error)?.message ?? error),
  });
  const json = { "Content-Type": "application/json" };

  let response: Response;
  try {
    response = await request(apiUrl("media/upload/init"), {
      method: "POST",
      headers: json,
      body: JSON.stringify({ name, size }),
    });
  } catch (error) {
    return cut(error);
  }
  if (!response.ok) return { ok: false, error: await refusal("init", response, design) };
  const init = (await readBody(response)).json;
  const uploadId = field(init, "upload_id");
  if (typeof uploadId !== "string" || uploadId === "") {
    return { ok: false, error: BAD_OFFSET_TEXT };
  }
  // Only the v3 page resumes from the box's offset; the classic page always starts over at 0.
  const given = field(init, "offset");
  let offset = 0;
  if (design === "v3" && given !== undefined && given !== null) {
    const parsed = strictOffset(given, size);
    if (parsed === null) return { ok: false, error: BAD_OFFSET_TEXT };
    offset = parsed;
  }
  onOffset(offset);

  const chunkUrl = apiUrl(`media/upload/${encodeURIComponent(uploadId)}`);
  let stalled = 0;
  while (offset < size) {
    if (design === "v3" && isCancelled())
      return { ok: false, error: CANCELLED_TEXT, cancelled: true };
    const end = Math.min(offset + CHUNK_BYTES, size);
    try {
      // One slice at a time is read into memory, never the whole file.
      const chunk = await readSlice(file.slice(offset, end));
      response = await request(chunkUrl, {
        method: "PUT",
        headers: { "X-Offset": String(offset), "Content-Type": "application/octet-stream" },
        body: chunk,
      });
    } catch (error) {
      return cut(error);
    }
    if (response.status === 409) {
      await response.body?.cancel().catch(() => undefined);
      stalled += 1;
      if (stalled >= MAX_STALLED_CONFLICTS) return { ok: false, error: STALLED_TEXT };
      const header = response.headers.get("X-Offset");
      if (header !== null) {
        const moved = strictOffset(header, size);
        if (moved === null) return { ok: false, error: BAD_OFFSET_TEXT };
        offset = moved;
      }
      continue;
    }
    if (!response.ok) return { ok: false, error: await refusal("chunk", response, design) };
    const answer = await readBody(response);
    if (answer.cut) return cut(new Error(CONNECTION_CUT_TEXT));
    const next = strictOffset(field(answer.json, "offset"), size);
    if (next === null) return { ok: false, error: BAD_OFFSET_TEXT };
    // A success that stores nothing counts as a refusal, or the loop could spin on it.
    if (next > offset) stalled = 0;
    else if (++stalled >= MAX_STALLED_CONFLICTS) return { ok: false, error: STALLED_TEXT };
    offset = next;
    onOffset(offset);
  }
  if (design === "v3" && isCancelled())
    return { ok: false, error: CANCELLED_TEXT, cancelled: true };

  try {
    response = await request(apiUrl(`media/upload/${encodeURIComponent(uploadId)}/complete`), {
      method: "POST",
      headers: json,
      body: JSON.stringify({ overwrite: false }),
    });
  } catch (error) {
    return cut(error);
  }
  if (!response.ok) return { ok: false, error: await refusal("complete", response, design) };
  const relPath = field((await readBody(response)).json, "rel_path");
  return { ok: true, relPath: typeof relPath === "string" ? relPath : null };
}
