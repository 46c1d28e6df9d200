// The landing's rules as tables: who is welcomed and with what, the lines under the heading and
// the bar, the orb's size and how the learning progress reads.
import { describe, expect, it } from "vitest";
import {
  barLine,
  headingLead,
  homeOrbSize,
  readAwakened,
  readLearningProgress,
  welcomeTexts,
} from "./landingRules";

describe("the first-run welcome", () => {
  it.each<[string | null, string | null, string | null]>([
    [null, null, null],
    ["1", "Bienvenido", "¿En qué te ayudo primero?"],
    ["", "Bienvenido", "¿En qué te ayudo primero?"],
    ["   ", "Bienvenido", "¿En qué te ayudo primero?"],
    ["Lucía", "Bienvenido, Lucía", "¿En qué te ayudo primero, Lucía?"],
  ])("the key %j welcomes with %j and asks %j", (stored, title, question) => {
    const awakened = readAwakened(stored);
    if (title === null) return expect(awakened.welcome).toBe(false);
    if (!awakened.welcome) throw new Error("a welcome was due");
    const texts = welcomeTexts(awakened.name);
    expect(texts.title).toBe(title);
    expect(texts.question).toBe(question);
    expect(texts.subtitle).toBe("Tu espacio está listo");
    expect(texts.label).toBe(awakened.name ? `Hola, ${awakened.name}` : "Listo");
  });
});

describe("the lines under the heading and under the bar", () => {
  it.each([
    [true, 'Di "Velmora" o toca para hablar · '],
    [false, "Velmora listo · Toca para hablar o "],
  ])("with the wake word %s the heading leads with %j", (wake, lead) => {
    expect(headingLead("Velmora", wake)).toBe(lead);
  });

  const line = (patch: Partial<Parameters<typeof barLine>[0]>) =>
    barLine({
      conversationMode: false,
      idle: true,
      wakeActive: false,
      wakeMethod: "none",
      agentName: "Velmora",
      ...patch,
    });
  it.each<[string, Partial<Parameters<typeof barLine>[0]>, string | null]>([
    [
      "conversation mode, even mid-turn",
      { conversationMode: true, idle: false },
      'Plática fluida · habla cuando quieras · di "adiós" para terminar',
    ],
    ["the browser's recognizer", { wakeActive: true, wakeMethod: "sr" }, 'Di "Velmora" · instant'],
    [
      "the box's transcription",
      { wakeActive: true, wakeMethod: "whisper" },
      'Di "Velmora" · whisper',
    ],
    ["no wake word", {}, "Toca el núcleo para hablar"],
    [
      "a wake word that is off",
      { wakeActive: false, wakeMethod: "sr" },
      "Toca el núcleo para hablar",
    ],
    ["a turn on its way", { idle: false, wakeActive: true, wakeMethod: "sr" }, null],
  ])("%s", (_, patch, text) => {
    expect(line(patch)).toBe(text);
  });
});

describe("the orb's size", () => {
  it.each([
    [1280, 800, 304],
    [1920, 1080, 340],
    [700, 900, 240],
    [767, 500, 190],
    [768, 300, 150],
  ])("a %i × %i window gives %i px", (width, height, size) => {
    expect(homeOrbSize(width, height)).toBe(size);
  });
});

describe("the learning progress", () => {
  it.each<[unknown, { reading: boolean; memories: number; finished: boolean }]>([
    [
      { status: "reading", memories: 12 },
      { reading: true, memories: 12, finished: false },
    ],
    [
      { status: "reading", memories: 12, done: true },
      { reading: false, memories: 12, finished: true },
    ],
    [
      { status: "idle", memories: 3 },
      { reading: false, memories: 3, finished: true },
    ],
    [{ status: "queued" }, { reading: false, memories: 0, finished: false }],
    [
      { status: "reading", memories: "12" },
      { reading: true, memories: 0, finished: false },
    ],
    [null, { reading: false, memories: 0, finished: false }],
  ])("%j reads as %j", (body, progress) => {
    expect(readLearningProgress(body)).toEqual(progress);
  });
});
