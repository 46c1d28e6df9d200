import { describe, expect, it, vi } from "vitest";
import type { Recording } from "../recording";
import type { TranscriptionResult } from "../transcription";
import { Dictation, type DictationDeps } from "./dictation";

class FakeTrack extends EventTarget {
  stopped = false;
  stop() {
    this.stopped = true;
  }
  vanish() {
    this.dispatchEvent(new Event("ended"));
  }
}

const streamWith = (track: FakeTrack) => ({ getTracks: () => [track] }) as unknown as MediaStream;

interface Pending<T> {
  resolve(value: T): void;
  reject(error: unknown): void;
}

/** A dictation over fakes that writes down what the user would hear, see and get pasted. */
function scene(
  options: { bytes?: number; reply?: TranscriptionResult; meterFails?: boolean } = {},
) {
  let now = 0;
  const log: string[] = [];
  const tracks: FakeTrack[] = [];
  const requests: Pending<MediaStream>[] = [];
  const uploads: Blob[] = [];
  const pasted: string[] = [];
  const levels: number[] = [];
  let pasteFails = false;
  let onLevel: ((level: number) => void) | null = null;
  let reply: TranscriptionResult = options.reply ?? { kind: "text", text: "hola mundo" };
  let held: ((result: TranscriptionResult) => void) | null = null;
  const deps: DictationDeps = {
    openMicrophone: () =>
      new Promise<MediaStream>((resolve, reject) => {
        log.push("stream asked");
        requests.push({ resolve, reject });
      }),
    microphoneFailed: (error) => log.push(`told ${(error as DOMException).name}`),
    startMeter: (_stream, listener) => {
      if (options.meterFails) throw new Error("sin Web Audio");
      onLevel = listener;
      return { stop: () => log.push("meter stopped") };
    },
    record: (): Recording => ({
      finish: () => Promise.resolve(new Blob([new Uint8Array(options.bytes ?? 4_000)])),
      cancel: () => undefined,
    }),
    beep: (hz) => log.push(`beep ${hz}`),
    now: () => now,
    islandState: (state) => log.push(`island ${state}`),
    islandLevel: (level) => levels.push(level),
    transcribe: (audio) => {
      uploads.push(audio);
      log.push("transcribe");
      if (held) return new Promise((resolve) => (held = resolve));
      return Promise.resolve(reply);
    },
    paste: (text) => {
      pasted.push(text);
      return pasteFails ? Promise.reject(new Error("sin foco")) : Promise.resolve();
    },
  };
  const dictation = new Dictation(deps);
  return {
    dictation,
    log,
    tracks,
    uploads,
    pasted,
    levels,
    level: (value: number) => onLevel?.(value),
    advance: (ms: number) => (now += ms),
    failPaste: () => (pasteFails = true),
    reply: (next: TranscriptionResult) => (reply = next),
    /** The next transcription waits until `answer` is called. */
    hold: () => (held = () => undefined),
    answer: (result: TranscriptionResult) => held?.(result),
    /** Grants the oldest pending stream request with a fresh track. */
    grant() {
      const request = requests.shift();
      if (!request) return;
      const track = new FakeTrack();
      tracks.push(track);
      request.resolve(streamWith(track));
    },
    refuse: () => requests.shift()?.reject(new DOMException("denied", "NotAllowedError")),
    /** A press whose stream request is answered at once. */
    async press(answer: "grant" | "refuse" | "none" = "grant") {
      const done = dictation.toggle();
      if (answer === "grant") this.grant();
      if (answer === "refuse") this.refuse();
      await done;
    },
  };
}

describe("a dictation from press to paste", () => {
  it("beeps high, records, beeps low, transcribes and pastes the cleaned text", async () => {
    const s = scene({ reply: { kind: "text", text: "<|channel|>final<|message|>hola\nmundo" } });
    await s.press();
    expect(s.dictation.state).toBe("recording");
    s.advance(2_000);
    await s.press();
    expect(s.log).toEqual([
      "stream asked",
      "beep 680",
      "island dictating",
      "beep 440",
      "meter stopped",
      "island thinking",
      "transcribe",
      "meter stopped",
      "island idle",
    ]);
    expect(s.pasted).toEqual(["hola mundo"]);
    expect(s.tracks.every((track) => track.stopped)).toBe(true);
    expect(s.dictation.state).toBe("idle");
  });

  it.each([
    ["two presses 300 ms apart", 300, 4_000],
    ["a recording of 1,199 bytes", 2_000, 1_199],
  ])("%s: both beeps, no box call, idle", async (_name, heldMs, bytes) => {
    const s = scene({ bytes });
    await s.press();
    s.advance(heldMs);
    await s.press();
    expect(s.log.filter((line) => line.startsWith("beep"))).toEqual(["beep 680", "beep 440"]);
    expect(s.uploads).toEqual([]);
    expect(s.log.at(-1)).toBe("island idle");
    expect(s.log).not.toContain("island thinking");
    expect(s.tracks[0].stopped).toBe(true);
  });

  it("sends exactly 1,200 bytes held for exactly 500 ms", async () => {
    const s = scene({ bytes: 1_200 });
    await s.press();
    s.advance(500);
    await s.press();
    expect(s.uploads).toHaveLength(1);
  });

  it.each<[string, TranscriptionResult]>([
    ["a lone period", { kind: "text", text: "." }],
    ["tags only", { kind: "text", text: "<|channel|><|message|>" }],
    ["an empty text (also what a reply without JSON or text gives)", { kind: "text", text: "" }],
    ["a refused transcription", { kind: "refused", detail: null }],
    ["a failed transcription", { kind: "failed", status: 500 }],
  ])("pastes nothing after %s and ends idle", async (_name, reply) => {
    const s = scene({ reply });
    await s.press();
    s.advance(1_000);
    await s.press();
    expect(s.pasted).toEqual([]);
    expect(s.log.at(-1)).toBe("island idle");
    expect(s.dictation.state).toBe("idle");
  });

  it("ends idle and ready for the next press when the paste fails", async () => {
    const s = scene();
    s.failPaste();
    await s.press();
    s.advance(1_000);
    await s.press();
    expect(s.log.at(-1)).toBe("island idle");
    await s.press();
    expect(s.dictation.state).toBe("recording");
  });
});

describe("presses at the wrong time", () => {
  it("ignores a press while the last dictation is being transcribed: no beep, no stream", async () => {
    const s = scene();
    await s.press();
    s.advance(1_000);
    s.hold();
    const stopping = s.dictation.toggle();
    await vi.waitFor(() => expect(s.log.at(-1)).toBe("transcribe"));
    expect(s.dictation.state).toBe("busy");
    const before = [...s.log];
    await s.press("none");
    expect(s.log).toEqual(before);
    s.answer({ kind: "text", text: "" });
    await stopping;
    expect(s.log.at(-1)).toBe("island idle");
  });

  it("opens one stream when a second press comes during the microphone prompt", async () => {
    const s = scene();
    const first = s.dictation.toggle();
    await s.dictation.toggle();
    s.grant();
    await first;
    expect(s.log.filter((line) => line === "stream asked")).toHaveLength(1);
    s.advance(1_000);
    await s.press();
    expect(s.tracks).toHaveLength(1);
    expect(s.tracks.every((track) => track.stopped)).toBe(true);
  });

  it("tells a refused microphone without a beep, and asks again on the next press", async () => {
    const s = scene();
    await s.press("refuse");
    expect(s.log).toEqual(["stream asked", "told NotAllowedError"]);
    expect(s.dictation.state).toBe("idle");
    await s.press();
    expect(s.log).toEqual([
      "stream asked",
      "told NotAllowedError",
      "stream asked",
      "beep 680",
      "island dictating",
    ]);
  });
});

describe("the microphone while dictating", () => {
  it("sends the level to the island only while recording", async () => {
    const s = scene();
    await s.press();
    s.level(0.4);
    s.advance(1_000);
    await s.press();
    s.level(0.9);
    expect(s.levels).toEqual([0.4]);
  });

  it("records without a level when the meter cannot start", async () => {
    const s = scene({ meterFails: true });
    await s.press();
    s.advance(1_000);
    await s.press();
    expect(s.pasted).toEqual(["hola mundo"]);
  });

  it("ends the dictation when the microphone goes away, with every track stopped", async () => {
    const s = scene();
    await s.press();
    s.advance(1_000);
    s.tracks[0].vanish();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(s.log.at(-1)).toBe("island idle");
    expect(s.tracks[0].stopped).toBe(true);
    expect(s.dictation.state).toBe("idle");
  });
});
