import { describe, expect, it } from "vitest";
import { answerTail, classicNowBarText, v3NowBarTexts, type V3NowBarMode } from "./nowBar";

describe("classicNowBarText", () => {
  it.each([
    ["listening", "", "", { said: "Escuchando…", italic: false, answer: "" }],
    ["listening", "qué hora es", "", { said: "qué hora es", italic: true, answer: "" }],
    ["processing", "", "", { said: "Pensando…", italic: false, answer: "" }],
    ["processing", "qué hora es", "", { said: "qué hora es", italic: true, answer: "" }],
    ["speaking", "qué hora es", "", { said: "qué hora es", italic: true, answer: "…" }],
    ["speaking", "", "Son las tres", { said: "", italic: false, answer: "Son las tres" }],
    [
      "idle",
      "qué hora es",
      "Son las tres",
      { said: "qué hora es", italic: true, answer: "Son las tres" },
    ],
  ] as const)("%s with %j and %j", (state, transcript, response, expected) => {
    expect(classicNowBarText({ state, transcript, response })).toEqual(expected);
  });
});

describe("answerTail", () => {
  it("keeps a short answer whole", () => {
    expect(answerTail("  Son las tres.  ")).toBe("Son las tres.");
    expect(answerTail("x".repeat(46))).toBe("x".repeat(46));
  });

  it("takes the last 46 characters and starts at a whole word", () => {
    const answer =
      "Mañana tienes una reunión con el equipo de ventas a las nueve y media en la sala grande";
    const tail = answerTail(answer);
    // "e ventas a las…" is where 46 characters start: the partial "e" goes.
    expect(tail).toBe("…ventas a las nueve y media en la sala grande");
    expect(tail.length - 1).toBeLessThanOrEqual(46);
    expect(answer.endsWith(tail.slice(1))).toBe(true);
  });

  it("keeps the characters of one word longer than the tail", () => {
    expect(answerTail("a".repeat(60))).toBe(`…${"a".repeat(46)}`);
  });
});

describe("v3NowBarTexts", () => {
  const voice = {
    transcript: "pon música",
    response: "Claro, pongo tu lista de siempre en la sala y subo un poco el volumen",
    activity: "",
    conversationMode: false,
  };
  it.each<[V3NowBarMode, Partial<typeof voice>, { head: string; body: string; live: string }]>([
    ["oye", {}, { head: "Te escucho", body: "«pon música»", live: "Dijiste: pon música" }],
    [
      "oye",
      { transcript: "" },
      { head: "Te escucho", body: "Habla cuando quieras", live: "Pensando" },
    ],
    [
      "oye",
      { conversationMode: true },
      { head: "Plática · Te escucho", body: "«pon música»", live: "Dijiste: pon música" },
    ],
    ["piensa", {}, { head: "Pensando…", body: "pon música", live: "Dijiste: pon música" }],
    [
      "piensa",
      { activity: "Controlando el dispositivo", conversationMode: true },
      {
        head: "Plática · Controlando el dispositivo",
        body: "pon música",
        live: "Dijiste: pon música",
      },
    ],
    [
      "habla",
      {},
      {
        head: "Velmora",
        body: "…siempre en la sala y subo un poco el volumen",
        live: "Velmora te contesta en voz alta",
      },
    ],
    ["listo", {}, { head: "Velmora", body: voice.response, live: "Velmora terminó de contestar" }],
  ])("%s %o", (mode, patch, expected) => {
    expect(v3NowBarTexts(mode, { ...voice, ...patch }, "Velmora")).toEqual(expected);
  });
});
