// What the classic chat's voice note and voice conversation share: their Spanish alerts, the
// microphone they open and the signed-in transcription they send a recording to.
import { apiFetch } from "../../shell/client";
import type { Fetcher } from "../speechQueue";
import { startRecording, type Recording } from "../recording";
import { transcribeRecording } from "../transcription";
import { tell } from "../../shell/asks";

export const NO_MICROPHONE_ALERT = "No se pudo acceder al micrófono. Verifica los permisos.";
export const TRANSCRIBE_FAILED_ALERT = "Error al transcribir el audio.";
export const CLASSIC_TRANSCRIBE_PATH = "/voice/transcribe";

/** The heard text, or null when the box could not transcribe the recording. */
export type Heard = string | null;

export interface ClassicVoiceDeps {
  openMicrophone(): Promise<MediaStream>;
  record(stream: MediaStream): Recording | null;
  transcribe(audio: Blob): Promise<Heard>;
  alert(text: string): void;
}

/** Sends one recording to the signed-in transcription; a refusal or failure is null. */
export async function transcribeSignedIn(audio: Blob, fetcher: Fetcher = apiFetch): Promise<Heard> {
  // A recorder that failed under the take (its worklet never ran) hands over nothing to send.
  if (audio.size === 0) return null;
  const result = await transcribeRecording({
    audio,
    stem: "recording",
    language: "es",
    path: CLASSIC_TRANSCRIBE_PATH,
    fetcher,
  });
  return result.kind === "text" ? result.text : null;
}

export const pageClassicVoiceDeps: ClassicVoiceDeps = {
  openMicrophone: () => {
    if (!navigator.mediaDevices?.getUserMedia) return Promise.reject(new Error("sin micrófono"));
    return navigator.mediaDevices.getUserMedia({ audio: true });
  },
  record: (stream) => startRecording(stream),
  transcribe: (audio) => transcribeSignedIn(audio),
  alert: (text) => void tell(text),
};
