import { describe, expect, it } from "vitest";
import {
  commandAppliesTo,
  isAboutShownFile,
  normalizeUtterance,
  parseSpanishNumber,
  parseStageCommand,
} from "./phrases";

describe("a spoken number", () => {
  it.each([
    ["veintitrés", 23],
    ["treinta y uno", 31],
    ["cien", 100],
    ["dieciséis", 16],
    ["sesenta y cinco", 65],
    ["setenta", 70],
    ["ochenta y nueve", 89],
    ["noventa y nueve", 99],
    ["última", -1],
    ["12", 12],
    ["Veintiuno", 21],
    ["cien y uno", null],
    ["cero", null],
    ["veinte y dos", null],
    ["treinta y diez", null],
    ["mil", null],
    ["", null],
  ])("%j is %j", (words, n) => {
    expect(parseSpanishNumber(words)).toBe(n);
  });
});

describe("the phrase as the command lists compare it", () => {
  it.each([
    ["Oye velmora, pausa el video por favor", "", "pausa el video"],
    ["¡Ábrelo en Velmora!", "", "abrelo en velmora"],
    ["Mándalo a velmora", "", "mandalo a velmora"],
    ["  Hazlo MÁS pequeño  ", "", "hazlo mas pequeño"],
    // Fillers come off again and again, the assistant's own name among them.
    ["Oye Lucía, a ver, por favor cierralo ya porfa", "Lucía", "cierralo"],
    ["velmora", "", ""],
    ["«Pausa» (ya)", "", "pausa"],
    ["este", "", ""],
  ])("%j (named %j) is %j", (phrase, name, normal) => {
    expect(normalizeUtterance(phrase, name)).toBe(normal);
  });
});

describe("the stage command a phrase says", () => {
  it.each([
    ["Oye velmora, pausa el video por favor", { cmd: "pause" }],
    ["dale play", { cmd: "play" }],
    ["Ábrelo en velmora", { cmd: "open-main" }],
    ["cierra el pdf", { cmd: "close" }],
    ["ciérralo", { cmd: "close" }],
    ["la página anterior", { cmd: "page", delta: -1 }],
    ["hazlo más pequeño", { cmd: "size", big: false }],
    ["ponla grande", { cmd: "size", big: true }],
    ["regrésalo a la isla", { cmd: "anchor" }],
    ["ese no", { cmd: "back" }],
    ["haz una presentación", { cmd: "slideshow", on: true }],
    ["quítale el sonido", { cmd: "mute", on: true }],
    ["súbele", { cmd: "volume", delta: 0.2 }],
    ["Adelántalo treinta y cinco segundos", { cmd: "seek", seconds: 35 }],
    ["adelántalo setenta segundos", { cmd: "seek", seconds: 70 }],
    ["regrésalo medio minuto", { cmd: "seek", seconds: -30 }],
    ["adelanta", { cmd: "seek", seconds: 10 }],
    ["échalo para atrás dos minutos", { cmd: "seek", seconds: -120 }],
    ["adelántalo cero segundos", null],
    ["adelántalo un rato", null],
    ["Ve a la página última", { cmd: "goto", page: -1 }],
    ["página 4", { cmd: "goto", page: 4 }],
    ["llévame a la tercera página", { cmd: "goto", page: 3 }],
    ["brinca a la foto doce", { cmd: "goto", page: 12 }],
    ["página cero", null],
    ["página 0", null],
    ["la tercera", { cmd: "pick", index: 3 }],
    ["muéstrame el último video", { cmd: "pick", index: -1 }],
    ["enséñame la opción 7", { cmd: "pick", index: 7 }],
    ["opción dos", { cmd: "pick", index: 2 }],
    ["el número 30", { cmd: "pick", index: 30 }],
    ["el 31", null],
    ["la opción 31", null],
    ["oye velmora por favor dime que tiempo hace hoy", null],
    // Nine words after the fillers are a question, whatever they hold.
    ["pausa pausa pausa pausa pausa pausa pausa pausa pausa", null],
    ["pausa el video que estoy viendo en la pantalla", null],
    ["", null],
  ])("%j is %j", (phrase, command) => {
    expect(parseStageCommand(phrase, "")).toEqual(command);
  });
});

describe("which commands mean something for what the stage shows", () => {
  const all = ["image", "pdf", "text", "office", "video", "audio", "grid", "series"] as const;
  it.each([
    [{ cmd: "pause" }, ["video", "audio", "series"]],
    [{ cmd: "seek", seconds: 10 }, ["video", "audio"]],
    [{ cmd: "volume", delta: 0.2 }, ["video", "audio"]],
    [{ cmd: "goto", page: 2 }, ["pdf", "series"]],
    [{ cmd: "slideshow", on: true }, ["series"]],
    [{ cmd: "pick", index: 1 }, ["grid"]],
    [{ cmd: "size", big: true }, ["image", "pdf", "text", "office", "video", "grid", "series"]],
    [{ cmd: "close" }, [...all]],
    [{ cmd: "back" }, []],
  ] as const)("%j applies to %j", (command, kinds) => {
    expect(all.filter((kind) => commandAppliesTo(command, kind, false))).toEqual(kinds);
  });

  it("takes back only on a view with a grid behind it", () => {
    expect(commandAppliesTo({ cmd: "back" }, "image", true)).toBe(true);
    expect(commandAppliesTo({ cmd: "back" }, "grid", false)).toBe(false);
  });
});

describe("a question about what the stage shows", () => {
  it.each([
    ["¿Qué dice esta página?", true],
    ["¿Quién sale en la foto?", true],
    ["Resúmeme el documento, por favor", true],
    ["¿Por qué está aquí?", true],
    ["dime lo que estoy viendo", true],
    ["¿Qué tiempo hace hoy?", false],
    ["La página me gusta", false],
    ["¿Quesadilla aquí?", false],
  ])("%j is %j", (phrase, about) => {
    expect(isAboutShownFile(phrase, "")).toBe(about);
  });
});
