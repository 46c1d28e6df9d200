// The box's speech-to-text, shared by every recorder of the main window: the engine's utterances and
// clips and the chat's dictation. WebKitGTK's recorder gives audio/mp4 where Chromium gives webm, and
// the fallback recorder gives WAV, so a recording goes up under the type the recorder really gave,
// with a file name whose extension matches.
import { boxExchange } from "../shell/client";
import type { Fetcher } from "./speechQueue";

/** The dictation's recorder types; the first one the web view takes wins. */
export const RECORDING_TYPES = ["audio/webm;codecs=opus", "audio/webm", "audio/mp4"] as const;

/** The dictation's recorder type, or null when the web view records none of them. */
export function recordingType(isSupported: (type: string) => boolean): string | null {
  return RECORDING_TYPES.find((type) => isSupported(type)) ?? null;
}

/**
 * What the engine asks its recorder for: webm where the web view records it, else nothing, so the
 * recorder takes its own type (audio/mp4 in WebKitGTK).
 */
export function engineRecorderType(isSupported: (type: string) => boolean): string | undefined {
  return isSupported("audio/webm") ? "audio/webm" : undefined;
}

/** A recording's file as it is uploaded: the stem with the extension of the recorder's real type. */
export function recordingUpload(
  stem: string,
  recorderType: string,
): { name: string; type: string } {
  const type = recorderType.split(";")[0].trim().toLowerCase();
  if (type === "audio/mp4") return { name: `${stem}.m4a`, type };
  if (type === "audio/wav") return { name: `${stem}.wav`, type };
  return { name: `${stem}.webm`, type: "audio/webm" };
}

export const dictationUpload = (recorderType: string) => recordingUpload("dictado", recorderType);

export type TranscriptionResult =
  | { kind: "text"; text: string }
  /** The box refuses voice work for now; `detail` as it came (an object or null). */
  | { kind: "refused"; detail: Record<string, unknown> | null }
  | { kind: "failed"; status: number };

export interface TranscribeRequest {
  audio: Blob;
  /** "recording", "wake", "stop", "dictado". */
  stem: string;
  language: string;
  /** The transcription path under the API root. */
  path: string;
  fetcher: Fetcher;
  signal?: AbortSignal;
}

/** Sends one recording; a reply without `text` counts as an empty text. */
export async function transcribeRecording(
  request: TranscribeRequest,
): Promise<TranscriptionResult> {
  const upload = recordingUpload(request.stem, request.audio.type);
  const form = new FormData();
  form.append("audio", new File([request.audio], upload.name, { type: upload.type }));
  form.append("language", request.language);
  const reply = await boxExchange(request.path, {
    form,
    signal: request.signal,
    request: request.fetcher,
  });
  if (!reply.ok && reply.kind === "refused") {
    if (reply.status !== 423) return { kind: "failed", status: reply.status };
    const body = reply.body;
    return {
      kind: "refused",
      detail: isRecord(body) && isRecord(body.detail) ? body.detail : null,
    };
  }
  if (!reply.ok && reply.kind !== "unreadable") return { kind: "failed", status: 0 };
  // An answer without a readable text heard nothing.
  const said = reply.ok ? reply.value : null;
  const text = isRecord(said) && typeof said.text === "string" ? said.text.trim() : "";
  return { kind: "text", text };
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
