// The voice note: one click records, a second stops; the box transcribes the recording and its text
// goes to the chat. Late steps after the input bar has gone do nothing.
import { useCallback, useEffect, useRef, useState } from "react";
import { stopTracks, type Recording } from "../recording";
import {
  NO_MICROPHONE_ALERT,
  pageClassicVoiceDeps,
  TRANSCRIBE_FAILED_ALERT,
  type ClassicVoiceDeps,
} from "./classicVoice";

export type VoiceNoteState = "idle" | "recording" | "processing";

export interface VoiceNoteOptions {
  onTranscription?(text: string): void;
  /** Takes the text instead of `onTranscription` when given. */
  onSend?(text: string): void;
  disabled?: boolean;
  deps?: ClassicVoiceDeps;
}

export function useVoiceNote(options: VoiceNoteOptions) {
  const [state, setState] = useState<VoiceNoteState>("idle");
  const latest = useRef(options);
  latest.current = options;
  const deps = options.deps ?? pageClassicVoiceDeps;
  const take = useRef<{ stream: MediaStream; recording: Recording } | null>(null);
  // Covers the microphone prompt too, so a second click then opens no second stream.
  const step = useRef<"idle" | "starting" | "recording" | "processing">("idle");
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      take.current?.recording.cancel();
      stopTracks(take.current?.stream);
      take.current = null;
    };
  }, []);

  const start = useCallback(async () => {
    step.current = "starting";
    let stream: MediaStream;
    try {
      stream = await deps.openMicrophone();
    } catch {
      step.current = "idle";
      if (mounted.current) deps.alert(NO_MICROPHONE_ALERT);
      return;
    }
    const recording = mounted.current ? deps.record(stream) : null;
    if (!recording) {
      stopTracks(stream);
      step.current = "idle";
      if (mounted.current) deps.alert(NO_MICROPHONE_ALERT);
      return;
    }
    take.current = { stream, recording };
    step.current = "recording";
    setState("recording");
  }, [deps]);

  const finish = useCallback(async () => {
    const current = take.current;
    take.current = null;
    if (!current) return;
    step.current = "processing";
    setState("processing");
    let heard: string | null = null;
    try {
      const audio = await current.recording.finish();
      heard = await deps.transcribe(audio);
    } catch {
      heard = null;
    } finally {
      stopTracks(current.stream);
    }
    step.current = "idle";
    if (!mounted.current) return;
    setState("idle");
    if (heard === null) {
      deps.alert(TRANSCRIBE_FAILED_ALERT);
      return;
    }
    if (heard === "") return;
    const { onSend, onTranscription } = latest.current;
    if (onSend) onSend(heard);
    else onTranscription?.(heard);
  }, [deps]);

  const click = useCallback(() => {
    if (step.current === "recording") void finish();
    else if (step.current === "idle" && !latest.current.disabled) void start();
  }, [finish, start]);

  return { state, click };
}
