import { describe, expect, it } from "vitest";
import { TIMEOUT_TEXT } from "../client";
import {
  conversationEndTexts,
  isOfflineError,
  kioskHint,
  kioskOrbSize,
  retryDelayMs,
  timeOfDayGreeting,
  type KioskHintInput,
} from "./kioskRules";

const at = (hour: number, minute: number) => new Date(2026, 11, 16, hour, minute);

describe("timeOfDayGreeting", () => {
  it.each([
    [0, 0, "Buenos días"],
    [11, 59, "Buenos días"],
    [12, 0, "Buenas tardes"],
    [18, 59, "Buenas tardes"],
    [19, 0, "Buenas noches"],
    [23, 59, "Buenas noches"],
  ])("at %i:%i says %s", (hour, minute, greeting) => {
    expect(timeOfDayGreeting(at(hour, minute))).toBe(greeting);
  });
});

describe("isOfflineError", () => {
  it.each([
    ["a fetch that got no answer, in WebKitGTK's words", new TypeError("Load failed"), true, true],
    [
      "a fetch that got no answer, in Chromium's words",
      new TypeError("Failed to fetch"),
      true,
      true,
    ],
    ["a timed request that ran out", new Error(TIMEOUT_TEXT), true, true],
    ["any failure while the browser is offline", new Error("Internal Server Error"), false, true],
    ["a box that answered 500", new Error("Internal Server Error"), true, false],
    ["a box's refusal that mentions the network", new Error("Failed to fetch"), true, false],
    ["a thrown text", "Load failed", true, false],
  ])("%s: %s", (_case, error, online, offline) => {
    expect(isOfflineError(error, online)).toBe(offline);
  });
});

describe("retryDelayMs", () => {
  it("grows by 1.4 from 2.5 s and never waits more than 15 s", () => {
    const delays = Array.from({ length: 9 }, (_, i) => retryDelayMs(i + 1));
    const expected = [2500, 3500, 4900, 6860, 9604, 13445.6, 15000, 15000, 15000];
    delays.forEach((delay, i) => expect(delay).toBeCloseTo(expected[i], 6));
  });
});

describe("kioskOrbSize", () => {
  it.each([
    ["a narrow, tall window", 700, 1000, 240],
    ["a wide, tall window", 1280, 1000, 340],
    ["a wide window of 600 px", 1280, 600, 240],
    ["a short window", 1280, 300, 150],
  ])("%s gives %i px", (_case, width, height, size) => {
    expect(kioskOrbSize(width, height)).toBe(size);
  });
});

describe("kioskHint", () => {
  const idle: KioskHintInput = {
    state: "idle",
    transcript: "",
    response: "",
    activity: "",
    wakeActive: false,
    wakeMethod: "none",
    attachments: [],
    agentName: "Yumo",
  };
  const image = { kind: "image" as const };
  const pdf = { kind: "text" as const };

  it.each<[string, Partial<KioskHintInput>, string]>([
    ["speaking shows the answer", { state: "speaking", response: "Son las tres" }, "Son las tres"],
    [
      "processing shows the activity first",
      { state: "processing", activity: "Buscando", transcript: "¿Qué hora es?" },
      "Buscando",
    ],
    [
      "processing without activity shows the words",
      { state: "processing", transcript: "Hola" },
      "Hola",
    ],
    ["processing with nothing yet", { state: "processing" }, "Pensando"],
    [
      "listening shows the words heard",
      { state: "listening", transcript: "Pon música" },
      "Pon música",
    ],
    ["listening before any word", { state: "listening" }, "Te escucho · habla con naturalidad"],
    [
      "listening with a file still shows the words",
      { state: "listening", attachments: [image] },
      "Te escucho · habla con naturalidad",
    ],
    ["idle with an image", { attachments: [image] }, "Pregúntame sobre esta imagen"],
    ["idle with a PDF", { attachments: [pdf] }, "Pregúntame sobre este documento"],
    [
      "idle with three files",
      { attachments: [image, pdf, pdf] },
      "Pregúntame sobre estos 3 archivos",
    ],
    ["idle after an answer", { response: "Listo" }, "Listo"],
    [
      "the recogniser listens for the name",
      { wakeActive: true, wakeMethod: "sr" },
      'Di "Yumo" o toca el orbe para hablar',
    ],
    [
      "the level detector listens for the name",
      { wakeActive: true, wakeMethod: "whisper" },
      'Toca el orbe o di "Yumo"',
    ],
    [
      "without a name the assistant is named generically",
      { wakeActive: true, wakeMethod: "sr", agentName: "" },
      'Di "el asistente" o toca el orbe para hablar',
    ],
    ["no wake word", { wakeActive: false, wakeMethod: "sr" }, "Toca el orbe para hablar"],
    ["nothing at all", {}, "Toca el orbe para hablar"],
  ])("%s", (_case, patch, hint) => {
    expect(kioskHint({ ...idle, ...patch })).toBe(hint);
  });
});

describe("conversationEndTexts", () => {
  it("marks only the microphone refusal and a failure as errors", () => {
    const errors = Object.entries(conversationEndTexts)
      .filter(([, end]) => end.error)
      .map(([reason]) => reason);
    expect(errors).toEqual(["mic denegado", "error"]);
    expect(conversationEndTexts.silencio.text).toBe("Cerré la plática: 7 s sin que hablaras");
  });
});
