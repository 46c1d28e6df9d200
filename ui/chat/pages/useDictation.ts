// Dictation into the v3 input: the web view's recorder, then the box's transcription. The recording
// goes up under the type the recorder really gave, with a file name whose extension matches it.
import { useCallback, useEffect, useRef, useState } from "react";
import { apiFetch, apiUrl } from "../../shell/client";
import { recordingType, transcribeRecording } from "../../voice";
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
  const result = await transcribeRecording({
    audio,
    stem: "dictado",
    language: "es",
    url: apiUrl("voice/transcribe"),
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
  const recorder = useRef<MediaRecorder | null>(null);
  const stream = useRef<MediaStream | null>(null);

  const release = useCallback(() => {
    stream.current?.getTracks().forEach((track) => track.stop());
    stream.current = null;
    recorder.current = null;
  }, []);

  useEffect(
    () => () => {
      if (recorder.current?.state === "recording") {
        recorder.current.onstop = null;
        recorder.current.stop();
      }
      release();
    },
    [release],
  );

  const start = useCallback(async () => {
    const Recorder = typeof MediaRecorder === "undefined" ? null : MediaRecorder;
    const type = Recorder ? recordingType((t) => Recorder.isTypeSupported(t)) : null;
    if (!Recorder || !type || !navigator.mediaDevices?.getUserMedia) {
      latest.current.onError(TRANSCRIBE_FAILED_TEXT);
      return;
    }
    try {
      stream.current = await navigator.mediaDevices.getUserMedia({ audio: true });
    } catch (error) {
      latest.current.onError(refused(error) ? NO_MICROPHONE_TEXT : TRANSCRIBE_FAILED_TEXT);
      return;
    }
    const chunks: Blob[] = [];
    const rec = new Recorder(stream.current, { mimeType: type });
    rec.ondataavailable = (event) => {
      if (event.data.size > 0) chunks.push(event.data);
    };
    rec.onstop = () => {
      const audio = new Blob(chunks, { type: rec.mimeType || type });
      release();
      setState("transcribing");
      void transcribe(audio, latest.current.fetcher).then((result) => {
        setState("idle");
        if (result.ok) latest.current.onText(result.text);
        else latest.current.onError(result.error);
      });
    };
    recorder.current = rec;
    rec.start();
    setState("listening");
  }, [release]);

  /** The button: starts, or stops and transcribes; nothing while a transcription runs. */
  const toggle = useCallback(() => {
    if (state === "transcribing") return;
    if (state === "listening") recorder.current?.stop();
    else void start();
  }, [start, state]);

  return { state, toggle };
}
