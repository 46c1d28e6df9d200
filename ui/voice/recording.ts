// The one recorder of every voice path: the engine's turns and the level detectors' clips, the
// global dictation, the chat's voice note, its voice conversation and the v3 chat's dictation. The
// web view's own MediaRecorder is used where it records (its blocks joined under the type it really
// gave: audio/mp4 in WebKitGTK builds that have one); where it is missing or refuses to start, as
// Debian 12's WebKitGTK does, the microphone is recorded as 16 kHz PCM through the audio worklet and
// handed over as a WAV file. The choice is made once per microphone stream.
import { recordStreamPcm, type Recording } from "./pcm/pcmRecording";

export type { Recording } from "./pcm/pcmRecording";

export type MediaRecorderClass = typeof MediaRecorder;
/** Which type to ask the web view's recorder for; undefined lets it take its own default. */
export type RecorderType = (isSupported: (type: string) => boolean) => string | null | undefined;

const FALLBACK_TYPE = "audio/webm";

/** The web view's recorder class, undefined where it has none. */
export const pageMediaRecorder = (): MediaRecorderClass | undefined =>
  typeof MediaRecorder === "undefined" ? undefined : MediaRecorder;

/** Starts the web view's recorder on the stream; null when it cannot be made or refuses to start. */
export function startMediaRecording(
  stream: MediaStream,
  Recorder: MediaRecorderClass,
  type?: RecorderType,
): Recording | null {
  let recorder: MediaRecorder;
  try {
    const mimeType = type?.((t) => Recorder.isTypeSupported(t));
    recorder = new Recorder(stream, mimeType ? { mimeType } : undefined);
    const chunks: Blob[] = [];
    recorder.ondataavailable = (event) => {
      if (event.data.size > 0) chunks.push(event.data);
    };
    // A web view without the encoders behind its recorder refuses only here, at the start.
    recorder.start();
    const typeOf = () => recorder.mimeType || mimeType || FALLBACK_TYPE;
    const joined = () => new Blob(chunks, { type: typeOf() });
    let finished: Promise<Blob> | null = null;
    return {
      finish() {
        finished ??= new Promise<Blob>((resolve) => {
          const empty = () => resolve(new Blob([], { type: typeOf() }));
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
  } catch (error) {
    console.warn("La grabadora no arrancó:", String(error));
    return null;
  }
}

export type RecorderKind = "media" | "pcm";

/** The recorder of one microphone stream, every recording of it made the same way. */
export interface StreamRecorder {
  /** Starts a recording; null when neither recorder can start. */
  start(): Recording | null;
  /** Which recorder the stream got; null before its first recording. */
  readonly kind: RecorderKind | null;
}

export interface StreamRecorderOptions {
  media?: MediaRecorderClass;
  type?: RecorderType;
  /** The fallback's recording of the stream; null when it cannot run. */
  pcm(): Recording | null;
}

/**
 * The web view's recorder until it is missing or refuses to start, then the fallback for good: a
 * recorder that refused once refuses again, and each refusal would cost the start of a recording.
 */
export function createStreamRecorder(
  stream: MediaStream,
  options: StreamRecorderOptions,
): StreamRecorder {
  let kind: RecorderKind | null = null;
  return {
    get kind() {
      return kind;
    },
    start() {
      if (kind !== "pcm") {
        const recording = options.media
          ? startMediaRecording(stream, options.media, options.type)
          : null;
        if (recording) {
          kind = "media";
          return recording;
        }
        kind = "pcm";
      }
      return options.pcm();
    },
  };
}

const recorders = new WeakMap<MediaStream, StreamRecorder>();

/**
 * Starts recording a stream opened for it (dictation, the voice note, the voice conversation) with
 * the recorder chosen for that stream; null when none can start.
 */
export function startRecording(stream: MediaStream, type?: RecorderType): Recording | null {
  let recorder = recorders.get(stream);
  if (!recorder) {
    recorder = createStreamRecorder(stream, {
      media: pageMediaRecorder(),
      type,
      pcm: () => recordStreamPcm(stream),
    });
    recorders.set(stream, recorder);
  }
  return recorder.start();
}

/** Ends every track of a stream, so the system's microphone light goes out. */
export function stopTracks(stream: MediaStream | null | undefined): void {
  stream?.getTracks().forEach((track) => track.stop());
}
