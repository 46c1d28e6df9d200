// One recording of a microphone stream in the web view's own default format, shared by the global
// dictation, the chat's voice note and its voice conversation. The blocks are joined under the type
// the recorder really gave (audio/mp4 in WebKitGTK), so the upload can name it truthfully.

export type CreateRecorder = (stream: MediaStream) => MediaRecorder;

/** The web view's recorder with no type asked for: it takes its own default. */
export const pageRecorder: CreateRecorder = (stream) => new MediaRecorder(stream);

export interface Recording {
  /**
   * Stops the recorder and gives its non-empty blocks joined; an empty recording when the recorder
   * cannot be stopped or fails while stopping.
   */
  finish(): Promise<Blob>;
  /** Stops the recorder without waiting; its blocks are dropped. */
  cancel(): void;
}

const FALLBACK_TYPE = "audio/webm";

/** Starts recording the stream; null when the web view has no recorder or it refuses to start. */
export function startRecording(
  stream: MediaStream,
  create: CreateRecorder = pageRecorder,
): Recording | null {
  let recorder: MediaRecorder;
  try {
    recorder = create(stream);
    const chunks: Blob[] = [];
    recorder.ondataavailable = (event) => {
      if (event.data.size > 0) chunks.push(event.data);
    };
    recorder.start();
    const joined = () => new Blob(chunks, { type: recorder.mimeType || FALLBACK_TYPE });
    let finished: Promise<Blob> | null = null;
    return {
      finish() {
        finished ??= new Promise<Blob>((resolve) => {
          const empty = () => resolve(new Blob([], { type: recorder.mimeType || FALLBACK_TYPE }));
          if (recorder.state === "inactive") {
            resolve(joined());
            return;
          }
          recorder.onstop = () => resolve(joined());
          recorder.onerror = empty;
          try {
            recorder.stop();
          } catch {
            empty();
          }
        });
        return finished;
      },
      cancel() {
        recorder.ondataavailable = null;
        recorder.onstop = null;
        chunks.length = 0;
        try {
          if (recorder.state !== "inactive") recorder.stop();
        } catch {
          // A recorder that cannot stop is dropped all the same; its stream's tracks end it.
        }
      },
    };
  } catch {
    return null;
  }
}

/** Ends every track of a stream, so the system's microphone light goes out. */
export function stopTracks(stream: MediaStream | null | undefined): void {
  stream?.getTracks().forEach((track) => track.stop());
}
