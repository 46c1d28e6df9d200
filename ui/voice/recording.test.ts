// The recorder chooser: the web view's MediaRecorder where it records, the PCM fallback where it is
// missing or refuses, and a choice that holds for the microphone's later recordings.
import { describe, expect, it, vi } from "vitest";
import { createStreamRecorder, type MediaRecorderClass } from "./recording";
import type { Recording } from "./recording";

type Refusal = "none" | "at construction" | "at start";

function fakeMediaRecorder(refuses: Refusal) {
  const made: FakeRecorder[] = [];
  class FakeRecorder {
    static isTypeSupported = (type: string) => type === "audio/webm";
    state: RecordingState = "inactive";
    mimeType: string;
    ondataavailable: ((event: { data: Blob }) => void) | null = null;
    onstop: (() => void) | null = null;
    onerror: (() => void) | null = null;
    constructor(_stream: MediaStream, options?: { mimeType?: string }) {
      if (refuses === "at construction") throw new DOMException("no", "NotSupportedError");
      this.mimeType = options?.mimeType ?? "audio/mp4";
      made.push(this);
    }
    start() {
      if (refuses === "at start") {
        throw new DOMException(
          "The MediaRecorder is unsupported on this platform",
          "NotSupportedError",
        );
      }
      this.state = "recording";
    }
    stop() {
      this.state = "inactive";
      this.ondataavailable?.({ data: new Blob([new Uint8Array(700)]) });
      this.onstop?.();
    }
  }
  return { Recorder: FakeRecorder as unknown as MediaRecorderClass, made };
}

const stream = {} as MediaStream;

function pcmFallback() {
  const pcm = vi.fn((): Recording => ({
    finish: () => Promise.resolve(new Blob([new Uint8Array(44)], { type: "audio/wav" })),
    cancel: () => undefined,
  }));
  return pcm;
}

describe("choosing the recorder of a microphone", () => {
  it.each([
    ["a recorder that records", "none" as Refusal, "media", "audio/webm"],
    ["a recorder that cannot be made", "at construction" as Refusal, "pcm", "audio/wav"],
    ["a recorder that refuses to start", "at start" as Refusal, "pcm", "audio/wav"],
  ])("with %s records through %s, as %s", async (_, refuses, kind, type) => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { Recorder } = fakeMediaRecorder(refuses);
    const pcm = pcmFallback();
    const recorder = createStreamRecorder(stream, {
      media: Recorder,
      type: (isSupported) => (isSupported("audio/webm") ? "audio/webm" : undefined),
      pcm,
    });
    const audio = await recorder.start()?.finish();
    expect(recorder.kind).toBe(kind);
    expect(audio?.type).toBe(type);
    expect(pcm).toHaveBeenCalledTimes(kind === "pcm" ? 1 : 0);
  });

  it("with no recorder in the web view records through the fallback", async () => {
    const pcm = pcmFallback();
    const recorder = createStreamRecorder(stream, { pcm });
    expect((await recorder.start()?.finish())?.type).toBe("audio/wav");
    expect(recorder.kind).toBe("pcm");
  });

  it("asks a refusing recorder only once: the microphone's later recordings go to the fallback", () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const starts = vi.fn();
    const { Recorder } = fakeMediaRecorder("at start");
    const Counted = class extends (Recorder as unknown as new (s: MediaStream) => object) {
      constructor(s: MediaStream) {
        starts();
        super(s);
      }
    } as unknown as MediaRecorderClass;
    const pcm = pcmFallback();
    const recorder = createStreamRecorder(stream, { media: Counted, pcm });
    recorder.start();
    recorder.start();
    recorder.start();
    expect(starts).toHaveBeenCalledTimes(1);
    expect(pcm).toHaveBeenCalledTimes(3);
  });

  it("gives no recording when the fallback cannot run either", () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { Recorder } = fakeMediaRecorder("at start");
    const recorder = createStreamRecorder(stream, { media: Recorder, pcm: () => null });
    expect(recorder.start()).toBeNull();
  });

  it("keeps the web view's recorder for every recording once it recorded", async () => {
    const { Recorder, made } = fakeMediaRecorder("none");
    const pcm = pcmFallback();
    const recorder = createStreamRecorder(stream, { media: Recorder, pcm });
    await recorder.start()?.finish();
    await recorder.start()?.finish();
    expect(made).toHaveLength(2);
    expect(pcm).not.toHaveBeenCalled();
    expect(made[0].mimeType).toBe("audio/mp4");
  });
});
