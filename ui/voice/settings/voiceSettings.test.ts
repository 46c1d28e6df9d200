import { describe, expect, it } from "vitest";
import { languageLabel, phaseText, type TtsEngine } from "../voiceCatalogue";
import {
  assistantLanguageFirst,
  canChooseOn,
  latestSaver,
  listenWay,
  readQwen3,
  readVoiceSetting,
  readVoices,
  settingBody,
  spanishVoices,
  v3VoiceHint,
  v3VoiceLine,
  type Qwen3State,
} from "./voiceSettings";

describe("reading the box's answers", () => {
  it.each([
    [{ voices: "no" }, []],
    [null, []],
    [[{ id: "a", name: "A" }], []],
    [
      { voices: [{ id: "a", name: "A", gender: "female", lang: "es" }, { name: "sin id" }, 7] },
      [{ id: "a", name: "A", gender: "female", lang: "es" }],
    ],
    [
      { voices: [{ id: "clone_1", name: "Abuela", gender: "other", lang: "es" }] },
      [{ id: "clone_1", name: "Abuela", lang: "es" }],
    ],
    [{ voices: [{ id: "x" }] }, [{ id: "x", name: "x" }]],
  ])("reads the voices of %j as %j", (body, voices) => {
    expect(readVoices(body)).toEqual(voices);
  });

  it.each([
    [{}, { installed: false, request: null, job: null, estimateGb: null }],
    [
      {
        qwen3: {
          installed: false,
          request: { action: "install" },
          job: { phase: "building" },
          download_estimate_gb: 4.2,
        },
      },
      {
        installed: false,
        request: { action: "install" },
        job: { phase: "building", detail: null },
        estimateGb: 4.2,
      },
    ],
    [
      { qwen3: { installed: false, job: { phase: "failed", detail: { message: "Sin espacio" } } } },
      {
        installed: false,
        request: null,
        job: { phase: "failed", detail: "Sin espacio" },
        estimateGb: null,
      },
    ],
  ])("reads the engines %j", (body, state) => {
    expect(readQwen3(body)).toEqual(state);
  });

  it("keeps the keys of the setting it does not show when it saves", () => {
    const setting = readVoiceSetting({ tts_engine: "kokoro", voice_id: "ef_dora", speed: 1.1 });
    if (!setting) throw new Error("the setting did not read");
    expect(settingBody(setting, { engine: "qwen3", voiceId: "clon_velisa" })).toEqual({
      tts_engine: "qwen3",
      voice_id: "clon_velisa",
      speed: 1.1,
    });
    expect(readVoiceSetting({ tts_engine: "piper", voice_id: "x" })).toBeNull();
    expect(readVoiceSetting("texto")).toBeNull();
  });
});

describe("the labels", () => {
  it.each([
    ["es", "Español"],
    ["zh/es", "Español · 中文"],
    ["en-gb", "English (UK)"],
    ["ko", "한국어"],
    ["pt-br", "pt-br"],
    ["constructor", "constructor"],
  ])("names the language %s %s", (code, label) => {
    expect(languageLabel(code)).toBe(label);
  });

  it.each([
    ["building", "classic", "Descargando e instalando (puede tardar 10-20 min)…"],
    ["building", "v3", "Descargando e instalando (10-20 min)…"],
    ["downloading_model", "v3", "Bajando el modelo de voz (solo la primera vez)…"],
    ["compiling_cuda", "classic", "compiling_cuda"],
  ] as const)("calls the phase %s in the %s wording %j", (phase, wording, text) => {
    expect(phaseText(phase, wording)).toBe(text);
  });
});

const qwen3 = (over: Partial<Qwen3State> = {}): Qwen3State => ({
  installed: false,
  request: null,
  job: null,
  estimateGb: 4,
  ...over,
});

describe("the v3 voice rows", () => {
  // selected engine, active engine, Qwen3 downloaded, voice (with a sample or not) → how it sounds
  it.each([
    ["kokoro", "kokoro", false, "ef_dora", "preview"],
    ["kokoro", "qwen3", true, "ef_dora", "preview"],
    ["qwen3", "qwen3", true, "clon_velisa", "preview"],
    ["qwen3", "qwen3", true, "clone_1", "preview"],
    ["qwen3", "qwen3", false, "clon_velisa", "sample"],
    ["qwen3", "qwen3", false, "clone_1", "off"],
    ["qwen3", "kokoro", true, "clon_velisa", "sample"],
    ["qwen3", "kokoro", false, "clon_tomaro", "sample"],
    ["qwen3", "kokoro", true, "clone_1", "off"],
  ] as const)(
    "with %s selected and %s active (Qwen3 downloaded: %s), %s sounds by %s",
    (selected, active, qwen3Installed, voiceId, way) => {
      expect(listenWay({ selected, active, qwen3Installed, voiceId })).toBe(way);
    },
  );

  it.each([
    [{ id: "ef_dora", name: "Dora", gender: "female" }, "kokoro", "kokoro", "Femenina · español"],
    [
      { id: "clon_tomaro", name: "Tomaro", gender: "male" },
      "qwen3",
      "kokoro",
      "Masculina · español · muestra grabada",
    ],
    [
      { id: "clone_1", name: "Abuela" },
      "qwen3",
      "kokoro",
      "Voz clonada · español · se escucha cuando Qwen3 es tu motor",
    ],
    [{ id: "clone_1", name: "Abuela" }, "qwen3", "qwen3", "Voz clonada · español"],
  ] as const)("describes %j with %s selected and %s active", (voice, selected, active, line) => {
    expect(v3VoiceLine(voice, selected as TtsEngine, active as TtsEngine)).toBe(line);
  });

  it("lists only the Spanish voices and those without a language", () => {
    const voices = [
      { id: "a", name: "A", lang: "es" },
      { id: "b", name: "B", lang: "en" },
      { id: "c", name: "C" },
      { id: "d", name: "D", lang: "zh/es" },
    ];
    expect(spanishVoices(voices).map((v) => v.id)).toEqual(["a", "c"]);
  });

  it.each([
    ["kokoro", null, true],
    ["qwen3", null, false],
    ["qwen3", qwen3(), false],
    ["qwen3", qwen3({ installed: true, request: { action: "uninstall" } }), false],
    ["qwen3", qwen3({ installed: true }), true],
  ] as const)("lets voices of %s be chosen with Qwen3 %j: %s", (engine, state, can) => {
    expect(canChooseOn(engine, state)).toBe(can);
  });

  it("names the voice in the hint only when it is known", () => {
    expect(v3VoiceHint("Dora", "kokoro")).toBe("Ahora hablo como Dora con Kokoro");
    expect(v3VoiceHint(null, "qwen3")).toBe("Ahora hablo con Qwen3");
  });
});

describe("the order of the voices", () => {
  it("puts the voices that speak Spanish first, then those of no language, each in the box's order", () => {
    const voices = [
      { id: "af_heart", name: "Heart", lang: "en" },
      { id: "clon", name: "Mi voz" },
      { id: "ef_dora", name: "Dora", lang: "es" },
      { id: "bf_emma", name: "Emma", lang: "en-gb" },
      { id: "multi", name: "Multi", lang: "zh/es" },
      { id: "em_alex", name: "Álex", lang: "es-MX" },
      { id: "estonian", name: "Tiit", lang: "et" },
    ];
    expect(assistantLanguageFirst(voices).map((voice) => voice.id)).toEqual([
      "ef_dora",
      "multi",
      "em_alex",
      "clon",
      "af_heart",
      "bf_emma",
      "estonian",
    ]);
  });
});

describe("latestSaver", () => {
  it("keeps one save in flight and sends only the latest of those that waited", async () => {
    const sent: string[] = [];
    const finish: (() => void)[] = [];
    const save = latestSaver(
      (value: string) =>
        new Promise<string>((resolve) => {
          sent.push(value);
          finish.push(() => resolve(`ok ${value}`));
        }),
    );
    const first = save("a");
    const second = save("b");
    const third = save("c");
    expect(sent).toEqual(["a"]);
    expect(await second).toBeNull();
    finish[0]();
    expect(await first).toBe("ok a");
    await Promise.resolve();
    expect(sent).toEqual(["a", "c"]);
    finish[1]();
    expect(await third).toBe("ok c");
  });
});
