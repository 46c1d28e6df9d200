// Dictation into the v3 input: the voice paths' one recorder (the web view's, or the PCM fallback
// where it does not record), then the box's transcription. The recording goes up under the type the
// recorder really gave, with a file name whose extension matches it.
import { useCallback, useEffect, useRef, useState } from "react";
import { apiFetch } from "../../shell/client";
import { recordingType, startRecording, transcribeRecording, type Recording } from "../../voice";
import type { Fetcher } from "../chatApi";

export type DictationState = "idle" | "listening" | "transcribing";

export const NOT_UNDERSTOOD_TEXT = "No te entendí; vuelve a intentarlo";
export const TRANSCRIBE_FAILED_TEXT = "No pude pasar tu voz a texto";
export const NO_MICROPHONE_TEXT = "No tengo permiso del micrófono";

export interface DictationOptions {
  /** Gets the text the box heard. */
  onText(text: string): void;
  /** Gets the Spanish text of a failure. */
  onError(text: string): void;
  fetcher?: Fetcher;
}

/** Sends one recording; the heard text, or the failure's text. */
export async function transcribe(
  audio: Blob,
  fetcher: Fetcher = apiFetch,
): Promise<{ ok: true; text: string } | { ok: false; error: string }> {
  // A recorder that failed under the take (its worklet never ran) hands over nothing to send.
  if (audio.size === 0) return { ok: false, error: TRANSCRIBE_FAILED_TEXT };
  const result = await transcribeRecording({
    audio,
    stem: "dictado",
    language: "es",
    path: "voice/transcribe",
    fetcher,
  });
  if (result.kind !== "text") return { ok: false, error: TRANSCRIBE_FAILED_TEXT };
  if (result.text === "") return { ok: false, error: NOT_UNDERSTOOD_TEXT };
  return { ok: true, text: result.text };
}

const refused = (error: unknown) =>
  error instanceof DOMException &&
  (error.name === "NotAllowedError" || error.name === "SecurityError");

export function useDictation(options: DictationOptions) {
  const [state, setState] = useState<DictationState>("idle");
  const latest = useRef(options);
  latest.current = options;
  const recording = useRef<Recording | null>(null);
  const stream = useRef<MediaStream | null>(null);

  const release = useCallback(() => {
    stream.current?.getTracks().forEach((track) => track.stop());
    stream.current = null;
    recording.current = null;
  }, []);

  useEffect(
    () => () => {
      recording.current?.cancel();
      release();
    },
    [release],
  );

  const start = useCallback(async () => {
    if (!navigator.mediaDevices?.getUserMedia) {
      latest.current.onError(TRANSCRIBE_FAILED_TEXT);
      return;
    }
    try {
      stream.current = await navigator.mediaDevices.getUserMedia({ audio: true });
    } catch (error) {
      latest.current.onError(refused(error) ? NO_MICROPHONE_TEXT : TRANSCRIBE_FAILED_TEXT);
      return;
    }
    recording.current = startRecording(stream.current, recordingType);
    if (!recording.current) {
      release();
      latest.current.onError(TRANSCRIBE_FAILED_TEXT);
      return;
    }
    setState("listening");
  }, [release]);

  const stop = useCallback(async () => {
    const take = recording.current;
    if (!take) return;
    setState("transcribing");
    const audio = await take.finish();
    release();
    const result = await transcribe(audio, latest.current.fetcher);
    setState("idle");
    if (result.ok) latest.current.onText(result.text);
    else latest.current.onError(result.error);
  }, [release]);

  /** The button: starts, or stops and transcribes; nothing while a transcription runs. */
  const toggle = useCallback(() => {
    if (state === "transcribing") return;
    if (state === "listening") void stop();
    else void start();
  }, [start, state, stop]);

  return { state, toggle };
}
