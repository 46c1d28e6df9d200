import { describe, expect, it, vi } from "vitest";
import { manualTimers } from "../../testing/manualTimers";
import { ScriptedRecognizer } from "../../testing/scriptedRecognizer";
import type { TranscriptionResult } from "../transcription";
import type { VoiceState } from "../voiceEngine";
import { VoiceDetectors, type ClipStem, type DetectorStatus } from "./detectors";
import type { RecordingHandlers } from "./port";

interface SceneOptions {
  recognizer?: "none" | "works" | "throws";
  micOpens?: boolean;
  clipBytes?: number;
}

function detectorScene(options: SceneOptions = {}) {
  const timers = manualTimers();
  let now = 10_000;
  let phase: VoiceState = "idle";
  let acceptWake = true;
  const settings = { assistantName: "Velmora", language: "es" };
  const recognizers: ScriptedRecognizer[] = [];
  const events: string[] = [];
  const statuses: DetectorStatus[] = [];
  const clips: { stem: ClipStem; bytes: number }[] = [];
  const answers: ((result: TranscriptionResult) => void)[] = [];
  let loudness: ((loudness: number, at: number) => void) | null = null;
  let recording: RecordingHandlers | null = null;
  let opens = 0;
  const kind = options.recognizer ?? "none";

  const detectors = new VoiceDetectors({
    clock: {
      now: () => now,
      epochNow: () => now,
      setTimeout: timers.setTimeout,
      clearTimeout: timers.clearTimeout,
    },
    microphone: {
      open: async () => {
        opens += 1;
        return options.micOpens ?? true;
      },
      audioNow: () => 0,
      record(handlers) {
        recording = handlers;
        events.push("clip starts");
        return {
          stop() {
            if (recording !== handlers) return;
            recording = null;
            events.push("clip stops");
            handlers.onStop(new Blob([new Uint8Array(options.clipBytes ?? 800)]));
          },
        };
      },
      level: () => 0,
      onBlock: () => undefined,
      onLoudness: (listener) => {
        loudness = listener;
      },
      close: () => undefined,
    },
    recognizer:
      kind === "none"
        ? null
        : () => {
            const recognizer = new ScriptedRecognizer(kind === "throws");
            recognizers.push(recognizer);
            return recognizer;
          },
    transcribe: (audio, stem) => {
      clips.push({ stem, bytes: audio.size });
      return new Promise((resolve) => answers.push(resolve));
    },
    settings: () => settings,
    canAcceptWake: () => acceptWake,
    phase: () => phase,
    onWake: () => events.push("wake"),
    onStopWord: () => events.push("stop word"),
    onStatus: (status) => statuses.push(status),
    log: { warn: () => undefined, info: () => undefined },
  });

  return {
    detectors,
    timers,
    events,
    clips,
    settings,
    recognizers,
    recognizer: () => recognizers.at(-1) as ScriptedRecognizer,
    status: () => statuses.at(-1) ?? { wakeActive: false, wakeMethod: "none" },
    opens: () => opens,
    listening: () => loudness !== null,
    setPhase(next: VoiceState) {
      phase = next;
    },
    refuseWakes() {
      acceptWake = false;
    },
    later(ms: number) {
      now += ms;
    },
    /** Blocks of one loudness every 10 ms of audio, from `from` to `to`. */
    sound(level: number, from: number, to: number) {
      for (let at = from; at <= to; at += 10) loudness?.(level, at);
    },
    /** A sound long enough for one clip, then quiet until the clip ends. */
    phrase(at: number) {
      this.sound(30, at, at + 500);
      this.sound(0, at + 510, at + 1_200);
    },
    async answer(text: string | TranscriptionResult) {
      const reply = answers.shift();
      if (!reply) throw new Error("no clip waits for an answer");
      reply(typeof text === "string" ? { kind: "text", text } : text);
      await Promise.resolve();
      await Promise.resolve();
    },
  };
}

async function level(options: SceneOptions = {}) {
  const scene = detectorScene(options);
  scene.detectors.startWake();
  await vi.waitFor(() => expect(scene.listening()).toBe(true));
  return scene;
}

describe("the browser's recognizer", () => {
  it("listens continuously, with interim results and three alternatives, in the recognizer's language", () => {
    const scene = detectorScene({ recognizer: "works" });
    scene.settings.language = "pt";
    scene.detectors.startWake();
    expect(scene.recognizer()).toMatchObject({
      continuous: true,
      interimResults: true,
      lang: "pt-BR",
      maxAlternatives: 3,
      started: 1,
    });
    expect(scene.status()).toEqual({ wakeActive: true, wakeMethod: "sr" });
  });

  it("wakes on any alternative of a new result, stops itself, and ignores old and empty ones", () => {
    const scene = detectorScene({ recognizer: "works" });
    scene.detectors.startWake();
    const recognizer = scene.recognizer();
    recognizer.say([["oye velmora"], ["", "hola"]], 1);
    recognizer.say([[], [""]]);
    expect(scene.events).toEqual([]);
    recognizer.say([["oye vel mora", "oye Velmorá", "oye bel mora"]]);
    expect(scene.events).toEqual(["wake"]);
    expect(recognizer.aborted).toBe(1);
    expect(scene.status()).toEqual({ wakeActive: false, wakeMethod: "none" });
    expect(scene.timers.delays()).toEqual([]);
  });

  it.each([
    ["4,400 ms", 4_400, ["wake"]],
    ["4,600 ms", 4_600, ["wake", "wake"]],
  ])("takes a second match %s after the first: %j", (_, after, wakes) => {
    const scene = detectorScene({ recognizer: "works" });
    scene.detectors.startWake();
    scene.recognizer().say([["velmora"]]);
    scene.later(after);
    scene.detectors.startWake();
    scene.recognizer().say([["velmora"]]);
    expect(scene.events).toEqual(wakes);
  });

  it.each([
    ["another voice source is busy", (s: ReturnType<typeof detectorScene>) => s.refuseWakes()],
    ["the engine left idle", (s: ReturnType<typeof detectorScene>) => s.setPhase("speaking")],
  ])("ignores the name while %s", (_, change) => {
    const scene = detectorScene({ recognizer: "works" });
    scene.detectors.startWake();
    change(scene);
    scene.recognizer().say([["velmora"]]);
    expect(scene.events).toEqual([]);
  });

  it.each([
    "audio-capture",
    "network",
    "language-not-supported",
    "not-allowed",
    "service-not-allowed",
  ])("gives way to the level detector at once on %s, for good", async (error) => {
    const scene = detectorScene({ recognizer: "works" });
    scene.detectors.startWake();
    scene.recognizer().fail(error);
    await vi.waitFor(() =>
      expect(scene.status()).toEqual({ wakeActive: true, wakeMethod: "whisper" }),
    );
    expect(scene.opens()).toBe(1);
    expect(scene.timers.delays()).toEqual([]);
    scene.detectors.stopWake();
    scene.detectors.startWake();
    expect(scene.recognizers).toHaveLength(1);
  });

  it.each([
    [4, "sr", 5],
    [5, "whisper", 5],
  ])("after %i ends in a row without a result it runs on %s", async (ends, method, made) => {
    const scene = detectorScene({ recognizer: "works" });
    scene.detectors.startWake();
    for (let i = 0; i < ends; i += 1) {
      scene.recognizer().end();
      if (i < 4) scene.timers.fire(200);
    }
    await vi.waitFor(() => expect(scene.status().wakeMethod).toBe(method));
    expect(scene.recognizers).toHaveLength(made);
  });

  it("counts only ends in a row: a result in between starts the count again", async () => {
    const scene = detectorScene({ recognizer: "works" });
    scene.detectors.startWake();
    for (let i = 0; i < 8; i += 1) {
      if (i === 3) scene.recognizer().say([["hola"]]);
      scene.recognizer().end();
      scene.timers.fire(200);
    }
    expect(scene.status().wakeMethod).toBe("sr");
    expect(scene.opens()).toBe(0);
  });

  it("does not start again after it ended once the engine left idle", () => {
    const scene = detectorScene({ recognizer: "works" });
    scene.detectors.startWake();
    scene.setPhase("listening");
    scene.recognizer().end();
    expect(scene.timers.delays()).toEqual([]);
  });

  it("hands over to the level detector when it throws on start", async () => {
    const scene = detectorScene({ recognizer: "throws" });
    scene.detectors.startWake();
    await vi.waitFor(() => expect(scene.status().wakeMethod).toBe("whisper"));
  });

  it("listens for stop words while speaking, restarts after an end, and an error ends it", () => {
    const scene = detectorScene({ recognizer: "works" });
    scene.setPhase("speaking");
    scene.detectors.startStopWords();
    expect(scene.status()).toEqual({ wakeActive: false, wakeMethod: "none" });
    scene.recognizer().say([["velmora"]]);
    scene.recognizer().end();
    scene.timers.fire(200);
    expect(scene.recognizers).toHaveLength(2);
    scene.recognizer().fail("no-speech");
    expect(scene.timers.delays()).toEqual([]);
    expect(scene.events).toEqual([]);

    scene.detectors.startStopWords();
    scene.recognizer().say([["no", "ya párale"]]);
    expect(scene.events).toEqual(["stop word"]);
  });

  it("never runs the wake word and the stop words together", () => {
    const scene = detectorScene({ recognizer: "works" });
    scene.detectors.startWake();
    const wake = scene.recognizer();
    scene.setPhase("processing");
    scene.detectors.startStopWords();
    expect(wake.aborted).toBe(1);
    expect(scene.recognizers).toHaveLength(2);
    wake.end();
    wake.say([["velmora"]]);
    expect(scene.timers.delays()).toEqual([]);
    expect(scene.events).toEqual([]);
  });
});

describe("the level detector", () => {
  it("sends a clip of a lasting sound as a wake clip and wakes on the name", async () => {
    const scene = await level();
    expect(scene.status()).toEqual({ wakeActive: true, wakeMethod: "whisper" });
    scene.phrase(0);
    expect(scene.events).toEqual(["clip starts", "clip stops"]);
    expect(scene.clips).toEqual([{ stem: "wake", bytes: 800 }]);
    await scene.answer("Oye, Velmora");
    expect(scene.events.at(-1)).toBe("wake");
    expect(scene.listening()).toBe(false);
    expect(scene.status()).toEqual({ wakeActive: false, wakeMethod: "none" });
  });

  it.each([
    [400, 0],
    [401, 1],
  ])("sends a clip of %i bytes %i times", async (bytes, sent) => {
    const scene = await level({ clipBytes: bytes });
    scene.phrase(0);
    expect(scene.clips).toHaveLength(sent);
  });

  it("starts no clip while one is in flight, and goes on after a failed or empty answer", async () => {
    const scene = await level();
    scene.phrase(0);
    scene.phrase(2_000);
    expect(scene.clips).toHaveLength(1);
    await scene.answer({ kind: "failed", status: 500 });
    scene.phrase(4_000);
    await scene.answer("");
    scene.phrase(6_000);
    await scene.answer({ kind: "refused", detail: null });
    expect(scene.clips).toHaveLength(3);
    expect(scene.events).not.toContain("wake");
    expect(scene.status().wakeMethod).toBe("whisper");
  });

  it("gives ten seconds of steady noise a clip about every three seconds, each sent", async () => {
    const scene = await level();
    for (let at = 0; at <= 10_000; at += 10) {
      scene.sound(30, at, at);
      if (scene.clips.length > 0 && scene.events.at(-1) === "clip stops") await scene.answer("");
    }
    expect(scene.clips).toHaveLength(3);
    expect(scene.events.filter((e) => e === "clip starts")).toHaveLength(4);
  });

  it("ignores the name during the cool-down and while another voice source is busy", async () => {
    const scene = await level();
    scene.phrase(0);
    await scene.answer("velmora");
    scene.later(4_400);
    scene.detectors.startWake();
    await vi.waitFor(() => expect(scene.listening()).toBe(true));
    scene.phrase(0);
    expect(scene.clips).toHaveLength(1);
    scene.later(200);
    scene.refuseWakes();
    scene.phrase(2_000);
    expect(scene.clips).toHaveLength(1);
    expect(scene.events.filter((e) => e === "wake")).toHaveLength(1);
  });

  it("stops by itself, a running clip with it, once the engine leaves idle", async () => {
    const scene = await level();
    scene.sound(30, 0, 400);
    scene.setPhase("listening");
    scene.sound(30, 410, 410);
    expect(scene.events).toEqual(["clip starts", "clip stops"]);
    expect(scene.listening()).toBe(false);
    expect(scene.clips).toEqual([]);
    expect(scene.status().wakeActive).toBe(false);
  });

  it("sends stop clips while the engine speaks and stops on a stop word", async () => {
    const scene = detectorScene();
    scene.setPhase("speaking");
    scene.detectors.startStopWords();
    await vi.waitFor(() => expect(scene.listening()).toBe(true));
    expect(scene.status().wakeActive).toBe(false);
    scene.phrase(0);
    await scene.answer("velmora");
    scene.phrase(2_000);
    await scene.answer("ya, para");
    expect(scene.clips.map((clip) => clip.stem)).toEqual(["stop", "stop"]);
    expect(scene.events.at(-1)).toBe("stop word");
    expect(scene.listening()).toBe(false);
  });

  it("does not ask a refused microphone again until the user starts a turn", async () => {
    const scene = detectorScene({ micOpens: false });
    scene.detectors.startWake();
    await vi.waitFor(() => expect(scene.opens()).toBe(1));
    scene.detectors.stopWake();
    scene.detectors.startWake();
    scene.setPhase("speaking");
    scene.detectors.startStopWords();
    await Promise.resolve();
    expect(scene.opens()).toBe(1);
    expect(scene.status()).toEqual({ wakeActive: false, wakeMethod: "none" });
    scene.detectors.userStartedTurn();
    scene.setPhase("idle");
    scene.detectors.startWake();
    await vi.waitFor(() => expect(scene.opens()).toBe(2));
  });
});
