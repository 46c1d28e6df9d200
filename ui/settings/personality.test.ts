import { describe, expect, it } from "vitest";
import {
  CREATIVITY_PRESETS,
  TONE_PRESETS,
  V3_CREATIVITY_PRESETS,
  addTopic,
  creativityLit,
  formDirty,
  fieldsToSave,
  nearestCreativity,
  personalityFields,
  readTonePresets,
  seriousUntil,
  toneSample,
  v3SaveFailure,
} from "./personality";

describe("the creativity presets", () => {
  it.each([
    ["classic", CREATIVITY_PRESETS, 1.2, "Creativo"],
    ["classic", CREATIVITY_PRESETS, 0.9, "Normal"],
    ["classic", CREATIVITY_PRESETS, 5, "Libre"],
    ["v3", V3_CREATIVITY_PRESETS, 1.2, "Libre"],
    ["v3", V3_CREATIVITY_PRESETS, 0.9, "Creativo"],
    ["v3", V3_CREATIVITY_PRESETS, 0.5, "Preciso"],
    ["v3", V3_CREATIVITY_PRESETS, 0, "Preciso"],
  ])("the %s design shows %s as %s", (_, presets, value, label) => {
    expect(nearestCreativity(presets, value).label).toBe(label);
  });

  it("stores v3 Creativo as 1.0 and lights classic buttons within 0.05", () => {
    expect(V3_CREATIVITY_PRESETS.find((p) => p.label === "Creativo")?.value).toBe(1.0);
    const normal = CREATIVITY_PRESETS[1];
    expect([0.65, 0.7, 0.75].map((v) => creativityLit(normal, v))).toEqual([true, true, true]);
    expect([0.64, 0.76].map((v) => creativityLit(normal, v))).toEqual([false, false]);
  });
});

describe("the tone presets from the box", () => {
  it.each([
    ["no answer", null],
    ["no list", { presets: "todos" }],
    ["an empty list", { presets: [] }],
    ["only unreadable entries", { presets: [{ label: "Sin id" }, 3] }],
  ])("keeps the built-in list for %s", (_, answer) => {
    expect(readTonePresets(answer)).toBe(TONE_PRESETS);
  });

  it("keeps the built-in business sample and the edgy list where the box is silent", () => {
    const [professional, witty, own] = readTonePresets({
      presets: [
        { id: "professional", label: "Formal", sample: "Buen día.", temperature: 0.45 },
        { id: "witty", label: "Bromista", sample: "Je." },
        { id: "pirate", label: "Pirata", sample: "¡Arr!", edgy: true, business_customer_ok: true },
      ],
    });
    expect(professional).toMatchObject({ label: "Formal", temperature: 0.45, edgy: false });
    expect(toneSample(professional, true)).toBe("Será un placer atenderle. ¿En qué puedo ayudar?");
    expect(toneSample(professional, false)).toBe("Buen día.");
    expect(witty).toMatchObject({ edgy: true, temperature: 0.9 });
    expect(toneSample(witty, true)).toBe("Je.");
    expect(own).toMatchObject({ edgy: true, businessOk: true, temperature: 0.7 });
  });
});

describe("the forbidden topics", () => {
  const twenty = Array.from({ length: 20 }, (_, i) => `tema ${i}`);
  it.each([
    ["collapses white space", [], "  Mi   ex  ", ["Mi ex"]],
    ["ignores a duplicate in another case", ["Mi ex"], "mi ex", ["Mi ex"]],
    ["ignores an empty topic", ["Mi ex"], "   ", ["Mi ex"]],
    ["cuts to 60 characters", [], "a".repeat(61), ["a".repeat(60)]],
    ["ignores the 21st", twenty, "otro", twenty],
  ])("%s", (_, topics, typed, expected) => {
    expect(addTopic(topics, typed)).toEqual(expected);
  });
});

describe("the classic form's dirty check", () => {
  const saved = personalityFields({
    name: "Velmora",
    tone: "witty",
    creativity: 0.9,
    forbidden_topics: ["política", "mi ex"],
  });
  it.each([
    ["the saved record", {}, false],
    ["an empty name, which keeps the current one", { name: "  " }, false],
    ["a name with spaces around it", { name: " Velmora " }, false],
    ["another name", { name: "Lía" }, true],
    ["the topics in another order", { forbidden_topics: ["mi ex", "política"] }, true],
    ["one topic less", { forbidden_topics: ["política"] }, true],
    ["another intensity", { intensity: 3 }, true],
  ])("%s", (_, change, dirty) => {
    expect(formDirty({ ...saved, ...change }, saved)).toBe(dirty);
  });

  it("saves the current name for an empty one", () => {
    expect(fieldsToSave({ ...saved, name: "" }, saved).name).toBe("Velmora");
  });

  it("reads the defaults for what the record leaves out or spoils", () => {
    expect(
      personalityFields({ intensity: 9, creativity: "alta", forbidden_topics: [1, "x"] }),
    ).toEqual({
      name: "",
      tone: "professional",
      personality: "",
      language: "es",
      creativity: 0.7,
      intensity: 3,
      forbidden_topics: ["x"],
    });
  });
});

describe("the serious mode and the v3 failures", () => {
  const now = Date.parse("2026-03-01T10:00:00Z");
  it.each([
    ["a time ahead", "2026-03-01T12:00:00Z", true],
    ["a time gone", "2026-03-01T09:00:00Z", false],
    ["no time", null, false],
    ["garbage", "pronto", false],
  ])("is on for %s: %s", (_, value, on) => {
    expect(seriousUntil(value, now) !== null).toBe(on);
  });

  it.each([
    [403, "Prohibido", "Solo el administrador cambia la personalidad"],
    [400, "Requiere admin", "Solo el administrador cambia la personalidad"],
    [500, "Se cayó", "No pude guardarlo: Se cayó"],
  ])("a %i with %s says %s", (status, message, text) => {
    expect(v3SaveFailure(status, message)).toBe(text);
  });
});
