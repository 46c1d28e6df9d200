// The ritual's speech against the fake box before any account exists: the preview first, the box's
// Kokoro server when that fails, and the queue and cache around a stand-in audio context.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startFakeBox, type FakeBox } from "../../../tests/fakebox";
import { onboardingControls } from "../../../tests/fakebox/routes/onboarding";
import { RitualVoice } from "./ritualVoice";

let box: FakeBox;

beforeAll(async () => {
  box = await startFakeBox({ initialized: false });
});
afterAll(() => box.stop());

interface FakeSource {
  onended: (() => void) | null;
  started: boolean;
  stopped: boolean;
  finish(): void;
}

/** An audio context whose sources end only when the test says so. */
function fakeContext() {
  const sources: FakeSource[] = [];
  const analyser = {
    fftSize: 0,
    smoothingTimeConstant: 0,
    frequencyBinCount: 4,
    connect: () => undefined,
    getByteFrequencyData: (bins: Uint8Array) => bins.set([255, 255, 0, 0]),
  };
  const ctx = {
    state: "running",
    destination: {},
    resume: async () => undefined,
    decodeAudioData: async (bytes: ArrayBuffer) => ({ length: bytes.byteLength }),
    createAnalyser: () => analyser,
    createBufferSource: () => {
      const source: FakeSource & Record<string, unknown> = {
        onended: null,
        started: false,
        stopped: false,
        buffer: null,
        connect: () => undefined,
        start() {
          source.started = true;
        },
        stop() {
          source.stopped = true;
          source.onended?.();
        },
        finish() {
          source.onended?.();
        },
      };
      sources.push(source);
      return source;
    },
  };
  return { ctx: ctx as unknown as AudioContext, sources, analyser };
}

const until = async (check: () => boolean) => {
  for (let i = 0; i < 200 && !check(); i += 1) await new Promise((r) => setTimeout(r, 10));
  expect(check()).toBe(true);
};

function voice(ctx: AudioContext | null = fakeContext().ctx) {
  return new RitualVoice({
    apiBase: () => `${box.url}/api/v1`,
    boxBase: () => box.url,
    audioContext: () => ctx,
  });
}

describe("fetching a line", () => {
  beforeEach(() => {
    const controls = onboardingControls(box);
    controls.previewMode = "ok";
    controls.kokoroMode = "ok";
    controls.speech.length = 0;
  });

  it("asks the preview with the voice, once per voice, speed and text, shared by callers, one at a time", async () => {
    const engine = voice();
    const [a, b] = await Promise.all([
      engine.audio("Hola", "em_santa", 1),
      engine.audio("Hola", "em_santa", 1),
      engine.audio("Hola", "ef_dora", 1),
      engine.audio("Adiós", "em_santa", 1),
    ]);
    expect(a).toBe(b);
    expect(onboardingControls(box).speech).toEqual([
      { route: "preview", text: "Hola", voice: "em_santa" },
      { route: "preview", text: "Hola", voice: "ef_dora" },
      { route: "preview", text: "Adiós", voice: "em_santa" },
    ]);
  });

  it("falls back to the box's Kokoro server when the preview fails or answers too little", async () => {
    const controls = onboardingControls(box);
    controls.previewMode = "fail";
    await voice().audio("Uno", "em_santa", 1);
    controls.previewMode = "tiny";
    await voice().audio("Dos", "em_santa", 1);
    expect(controls.speech.map((s) => `${s.route}:${s.text}`)).toEqual([
      "preview:Uno",
      "kokoro:Uno",
      "preview:Dos",
      "kokoro:Dos",
    ]);
  });

  it.each([
    ["fail", "Kokoro TTS error 500"],
    ["tiny", "kokoro_empty_audio"],
  ] as const)(
    "fails with the Kokoro server's %s answer as %s, and asks again next time",
    async (mode, text) => {
      const controls = onboardingControls(box);
      controls.previewMode = "fail";
      controls.kokoroMode = mode;
      const engine = voice();
      await expect(engine.audio("Tres", "em_santa", 1)).rejects.toThrow(text);
      controls.kokoroMode = "ok";
      await expect(engine.audio("Tres", "em_santa", 1)).resolves.toBeInstanceOf(ArrayBuffer);
    },
  );
});

describe("playing lines", () => {
  it("plays one after another, resolves true at the end, and goes to captions when audio cannot play", async () => {
    const { ctx, sources } = fakeContext();
    const engine = voice(ctx);
    const first = engine.speak("Primera", "em_santa", 1);
    const second = engine.speak("Segunda", "em_santa", 1);
    await until(() => sources.length === 1 && engine.speaking);
    expect(engine.amplitude()).toBeCloseTo(1);
    sources[0].finish();
    expect(await first).toBe(true);
    await until(() => sources.length === 2);
    sources[1].finish();
    expect(await second).toBe(true);
    expect(engine.status).toBe("ok");

    const silent = voice(null);
    expect(await silent.speak("Nada", "em_santa", 1)).toBe(false);
    expect(silent.status).toBe("fallback");
  });

  it("stops what plays and drops the queue, and plays what comes after", async () => {
    const { ctx, sources } = fakeContext();
    const engine = voice(ctx);
    const playing = engine.speak("Larga", "em_santa", 1);
    const queued = engine.speak("Después", "em_santa", 1);
    await until(() => sources.length === 1);
    engine.stopAll();
    expect(await playing).toBe(false);
    expect(await queued).toBe(false);
    expect(sources[0].stopped).toBe(true);
    expect(engine.speaking).toBe(false);
    const later = engine.speak("Luego", "em_santa", 1);
    await until(() => sources.length === 2);
    sources[1].finish();
    expect(await later).toBe(true);
  });
});
