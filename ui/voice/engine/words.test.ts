import { describe, expect, it } from "vitest";
import {
  holdsName,
  holdsStopWord,
  normaliseSpoken,
  outOfCoolDown,
  recognizerLanguage,
  stopWordsFor,
} from "./words";

describe("the spoken text as the detectors compare it", () => {
  it.each([
    ["Oye, Velmorá!", "oye velmora"],
    ["  ¿Cállate YA?  ", "callate ya"],
    ["Ça suffit", "ca suffit"],
    ["Zatrzymaj się", "zatrzymaj sie"],
    ["¡¿…!?", ""],
    ["número 42", "numero 42"],
  ])("%j reads %j", (heard, normalised) => {
    expect(normaliseSpoken(heard)).toBe(normalised);
  });
});

describe("the assistant's name in what was heard", () => {
  it.each([
    ["oye velmora", "Velmora", true],
    ["Velmorá", "Velmora", true],
    ["velmoras", "Velmora", true],
    ["VELMORA, ¿me oyes?", "Velmora", true],
    ["vel mora", "Velmora", false],
    ["oye", "Velmora", false],
    ["oye velmora", "", false],
    ["oye velmora", "¡¿...?!", false],
    ["", "Velmora", false],
  ])("%j with the name %j wakes: %s", (heard, name, wakes) => {
    expect(holdsName(heard, name)).toBe(wakes);
  });
});

describe("stop words by the assistant's language", () => {
  it.each([
    ["para", "es", true],
    ["parada", "es", true],
    ["ya para por favor", "es", true],
    ["¡Cállate!", "es", true],
    ["qué hora es", "es", false],
    ["stop", "en", true],
    ["be quiet", "en", true],
    ["para", "en", false],
    ["tais toi", "fr", true],
    ["quiet", "xx", true],
    ["para", "xx", false],
    ["", "es", false],
  ])("%j in %s stops: %s", (heard, language, stops) => {
    expect(holdsStopWord(heard, language)).toBe(stops);
  });

  it("gives an unknown language the short international list", () => {
    expect(stopWordsFor("sw")).toEqual(["stop", "silence", "enough", "quiet"]);
    expect(stopWordsFor("constructor")).toEqual(["stop", "silence", "enough", "quiet"]);
  });
});

describe("the recognizer's language", () => {
  it.each([
    ["es", "es-ES"],
    ["en", "en-US"],
    ["pt", "pt-BR"],
    ["zh", "zh-CN"],
    ["ar", "ar-SA"],
    ["tr", "tr-TR"],
    ["es-MX", "es-MX"],
    ["sw", "sw"],
    ["toString", "toString"],
  ])("%s asks for %s", (code, lang) => {
    expect(recognizerLanguage(code)).toBe(lang);
  });
});

describe("the wake cool-down", () => {
  it.each([
    [null, 0, true],
    [1_000, 5_400, false],
    [1_000, 5_499, false],
    [1_000, 5_500, true],
    [1_000, 5_600, true],
  ])("after a wake at %s, one at %i is taken: %s", (last, now, taken) => {
    expect(outOfCoolDown(last, now)).toBe(taken);
  });
});
