// The v3 island's rules without rendering: which mode wins, when the pill shows and takes the
// mouse, its sizes and texts, the drop flow's steps and the colours it takes from the theme.
import { describe, expect, it } from "vitest";
import { contrastRatio, islaColors, PILL_BACKGROUND, readableOnPill } from "./islaColors";
import {
  heardTail,
  INITIAL_ISLA,
  islaLabel,
  islaReducer,
  islandMode,
  meterBars,
  pillSize,
  pillVisible,
  saidHead,
  secondLine,
  stepMeter,
  takesMouse,
  type IslaInput,
  type IslaView,
} from "./islaView";
import { ISLAND_EVENTS } from "./protocol";

const ev = (name: string, payload: unknown): IslaInput => ({ type: "event", name, payload });
const run = (...inputs: IslaInput[]) => inputs.reduce(islaReducer, INITIAL_ISLA);
const away = ev(ISLAND_EVENTS.mainVisible, false);
const notice = ev(ISLAND_EVENTS.notify, { title: "Luis", body: "Hola." });
const drag = (
  kind: "enter" | "over" | "leave" | "drop",
  paths: string[],
  inZone = true,
): IslaInput => ({
  type: "drag",
  kind,
  paths,
  inZone,
});

describe("islandMode", () => {
  it.each<[string, IslaInput[], string]>([
    ["nothing", [], "hidden"],
    ["the stage", [ev(ISLAND_EVENTS.showing, { name: "a.pdf" })], "show"],
    [
      "speaking over the stage",
      [ev(ISLAND_EVENTS.showing, { name: "a.pdf" }), ev(ISLAND_EVENTS.state, "speaking")],
      "speak",
    ],
    ["a notice over the voice", [ev(ISLAND_EVENTS.state, "listening"), notice], "notify"],
    ["files being read over a notice", [notice, drag("drop", ["/a.png"])], "traga"],
    [
      "main's answer",
      [drag("drop", ["/a.png"]), ev(ISLAND_EVENTS.fileOk, { ok: true, names: [] })],
      "file",
    ],
    ["a refusal over the files", [drag("drop", ["/a.png"]), drag("drop", ["/b.docx"])], "reject"],
    [
      "a drag away from the zone over a refusal",
      [drag("drop", ["/b.docx"]), drag("enter", [], false)],
      "near",
    ],
    ["a drag over the zone", [drag("enter", ["/a.png"])], "over"],
    [
      "an acknowledgement over a drag",
      [drag("enter", ["/a.png"]), ev(ISLAND_EVENTS.flash, "Agendado")],
      "ack",
    ],
    ["a voice state it does not know", [ev(ISLAND_EVENTS.state, "processing")], "hidden"],
  ])("%s gives %s", (_, inputs, mode) => {
    expect(islandMode(run(...inputs))).toBe(mode);
  });
});

describe("visibility and the mouse", () => {
  it.each<[string, IslaInput[], boolean, boolean]>([
    ["a notice while main is in front", [notice], false, false],
    ["a notice while main is away", [away, notice], true, true],
    ["a drag while main is in front", [drag("enter", [], false)], true, true],
    ["files waiting while main is in front", [drag("drop", ["/a.png"])], true, true],
    ["a refusal while main is in front", [drag("drop", ["/a.docx"])], true, true],
    ["the host's hot zone with nothing to show", [ev(ISLAND_EVENTS.hot, true)], false, true],
    [
      "the hot zone cleared",
      [ev(ISLAND_EVENTS.hot, true), ev(ISLAND_EVENTS.hot, false)],
      false,
      false,
    ],
    ["listening while main is in front", [ev(ISLAND_EVENTS.state, "listening")], false, false],
  ])("%s: visible %s, takes the mouse %s", (_, inputs, visible, mouse) => {
    const view = run(...inputs);
    expect([pillVisible(view), takesMouse(view)]).toEqual([visible, mouse]);
  });
});

describe("sizes", () => {
  const sized = (...inputs: IslaInput[]) => {
    const view = run(away, ...inputs);
    return pillSize(view, islandMode(view));
  };
  it.each<[string, IslaInput[], { width: number; height: number; radius: number }]>([
    ['"Agendado"', [ev(ISLAND_EVENTS.flash, "Agendado")], { width: 200, height: 50, radius: 25 }],
    [
      "a 12-letter flash",
      [ev(ISLAND_EVENTS.flash, "Guardado hoy")],
      { width: 208, height: 50, radius: 25 },
    ],
    ["a one-sentence notice", [notice], { width: 470, height: 76, radius: 26 }],
    [
      "a two-sentence notice",
      [ev(ISLAND_EVENTS.notify, { title: "Luis", body: "Hola. ¿Vienes?" })],
      { width: 470, height: 98, radius: 26 },
    ],
    [
      "a two-sentence notice with actions",
      [
        ev(ISLAND_EVENTS.notify, {
          title: "Luis",
          body: "Hola. ¿Vienes?",
          signalId: "s1",
          actions: ["schedule"],
        }),
      ],
      { width: 470, height: 140, radius: 26 },
    ],
    [
      "listening with nothing heard",
      [ev(ISLAND_EVENTS.state, "listening")],
      { width: 220, height: 50, radius: 25 },
    ],
    [
      "listening with something heard",
      [ev(ISLAND_EVENTS.state, "listening"), ev(ISLAND_EVENTS.voz, { oye: "hola" })],
      { width: 380, height: 50, radius: 25 },
    ],
    [
      "thinking with nothing to say",
      [ev(ISLAND_EVENTS.state, "thinking")],
      { width: 200, height: 50, radius: 25 },
    ],
    ["a drag over the zone", [drag("enter", ["/a.png"])], { width: 390, height: 76, radius: 26 }],
    [
      "files held",
      [drag("drop", ["/a.png"]), ev(ISLAND_EVENTS.fileOk, { ok: true, names: ["a.png"] })],
      { width: 540, height: 140, radius: 26 },
    ],
  ])("%s", (_, inputs, size) => {
    expect(sized(...inputs)).toEqual(size);
  });
});

describe("texts", () => {
  it.each([
    ["short enough", "hola qué tal", "«hola qué tal»"],
    [
      "cut inside a word",
      "por favor recuérdame comprar pan mañana temprano en la tienda",
      "«…comprar pan mañana temprano en la tienda»",
    ],
    ["cut right after a space", `${"x".repeat(10)} ${"a".repeat(44)}`, `«…${"a".repeat(44)}»`],
  ])("heardTail keeps the last 44 characters in whole words: %s", (_, text, line) => {
    expect(heardTail(text)).toBe(line);
    expect(line.length).toBeLessThanOrEqual(44 + 3);
  });

  it.each([
    ["short enough", "Claro, aquí está", "«Claro, aquí está»"],
    [
      "cut inside a word",
      "Mañana a las nueve tienes la reunión con el equipo de ventas",
      "«Mañana a las nueve tienes la reunión con el…»",
    ],
    ["cut right before a space", `${"a".repeat(46)} fin`, `«${"a".repeat(46)}…»`],
  ])("saidHead keeps the first 46 characters in whole words: %s", (_, text, line) => {
    expect(saidHead(text)).toBe(line);
  });

  it.each<[string, IslaInput[], string, string]>([
    [
      "thinking shows the activity",
      [
        ev(ISLAND_EVENTS.state, "thinking"),
        ev(ISLAND_EVENTS.voz, { oye: "hola", hace: "Buscando en la web" }),
      ],
      "Pensando",
      "Buscando en la web",
    ],
    [
      "thinking's own word falls back to the transcript",
      [
        ev(ISLAND_EVENTS.state, "thinking"),
        ev(ISLAND_EVENTS.voz, { oye: "hola", hace: "Pensando" }),
      ],
      "Pensando",
      "«hola»",
    ],
    [
      "dictation",
      [ev(ISLAND_EVENTS.state, "dictating")],
      "Dictando…",
      "Se pega donde está tu cursor · Ctrl ⇧ D para terminar",
    ],
    [
      "the stage",
      [ev(ISLAND_EVENTS.showing, { name: "plano.pdf" })],
      "En el Escenario",
      "plano.pdf",
    ],
    [
      "over with one readable file",
      [drag("enter", ["C:\\x\\foto.png"])],
      "Suelta y pregúntame",
      "foto.png",
    ],
    ["over with no paths known yet", [drag("enter", [])], "Suelta y pregúntame", ""],
    [
      "over with two files",
      [drag("enter", ["/a.png", "/b.docx"])],
      "Suelta y pregúntame",
      "2 archivos",
    ],
    [
      "over with nothing readable",
      [drag("enter", ["/b.docx"])],
      "Este no lo puedo leer",
      "Leo imágenes, PDF y archivos de texto",
    ],
    ["near", [drag("enter", ["/a.png"], false)], "Suéltalo aquí", ""],
    ["reading", [drag("drop", ["/a.pdf", "/b.txt"])], "Leyéndolo…", "2 archivos"],
    [
      "a refused ending",
      [drag("drop", ["/b.DOCX"])],
      "No leo archivos .docx",
      "Leo imágenes, PDF y archivos de texto",
    ],
  ])("%s", (_, inputs, label, line) => {
    const view = run(away, ...inputs);
    const mode = islandMode(view);
    expect([islaLabel(view, mode), secondLine(view, mode)]).toEqual([label, line]);
  });

  it("clears the captions when listening starts and keeps only what was said when thinking", () => {
    const said = ev(ISLAND_EVENTS.voz, { oye: "hola", dice: "Buenas", hace: "Buscando" });
    expect(run(said, ev(ISLAND_EVENTS.state, "listening")).captions).toEqual({
      oye: "",
      dice: "",
      hace: "",
    });
    expect(run(said, ev(ISLAND_EVENTS.state, "thinking")).captions).toEqual({
      oye: "hola",
      dice: "",
      hace: "",
    });
  });
});

describe("the drop flow", () => {
  const ok = (payload: unknown) => ev(ISLAND_EVENTS.fileOk, payload);
  const ended = (view: IslaView, timer: "taken" | "reject"): IslaInput => ({
    type: "ended",
    timer,
    seq: view.seq[timer],
  });

  it("a drop outside the zone is ignored", () => {
    const view = run(drag("enter", ["/a.png"]), drag("drop", ["/a.png"], false));
    expect([view.drag, view.taken, view.reject]).toEqual([null, null, null]);
  });

  it("takes only readable paths, with the drop's paths when enter and over named none", () => {
    const view = run(drag("enter", []), drag("over", []), drag("drop", ["/a.docx", "/b.PNG", "/"]));
    expect(view.taken).toEqual({ paths: ["/b.PNG"], names: ["b.PNG"], listo: false });
  });

  it("no answer within the wait gives up the files with the sign-in message", () => {
    const waiting = run(drag("drop", ["/a.pdf", "/b.pdf"]));
    const view = islaReducer(waiting, ended(waiting, "taken"));
    expect([view.taken, view.reject]).toEqual([null, "Abre Velmora e inicia sesión para dármelo"]);
  });

  it.each([
    ["a late answer", [ok({ ok: true, names: ["a.pdf"] })]],
    ["an answer that is not an object", ["sí", null, [true]].map(ok)],
  ])("%s changes nothing", (_, answers) => {
    const waiting = run(drag("drop", ["/a.pdf"]));
    const gaveUp = islaReducer(waiting, ended(waiting, "taken"));
    expect(answers.reduce(islaReducer, gaveUp)).toBe(gaveUp);
    expect(["sí", null].map(ok).reduce(islaReducer, waiting)).toBe(waiting);
  });

  it.each([
    [{ ok: false, error: "La imagen es muy grande." }, "La imagen es muy grande."],
    [{ ok: false }, "No pude leerlo"],
  ])("a refusal from main %j shows %j", (answer, text) => {
    const view = run(drag("drop", ["/a.png"]), ok(answer));
    expect([view.taken, view.reject]).toEqual([null, text]);
  });

  it("the choice time runs out and the pill hides", () => {
    const held = run(away, drag("drop", ["/a.png"]), ok({ ok: true, names: ["a.png"] }));
    const view = islaReducer(held, ended(held, "taken"));
    expect(islandMode(view)).toBe("hidden");
  });
});

describe("the meter", () => {
  it("moves 0.55 of the way to the level and never past a full one", () => {
    const once = stepMeter({ t: 0, level: 0 }, 3, true);
    expect(once).toEqual({ t: 0.45, level: 0.55 });
    expect(stepMeter(once, 0.9, false).level).toBeCloseTo(0.2475);
  });

  it("draws whole-pixel bars between 4 and 24 px", () => {
    for (const bars of [meterBars({ t: 0, level: 0 }), meterBars({ t: 1.35, level: 1 })]) {
      for (const height of bars) {
        expect(Number.isInteger(height)).toBe(true);
        expect(height).toBeGreaterThanOrEqual(4);
        expect(height).toBeLessThanOrEqual(24);
      }
    }
    expect(meterBars({ t: 0, level: 0 })).toEqual([4, 4, 4, 4, 4]);
  });
});

describe("colours", () => {
  it.each([
    ["a colour already readable", "#3F7BFF", 0],
    ["a deep green", "#127A6A", 1],
    ["a violet", "#6B4BE0", 2],
    ["black", "#000000", 5],
  ])("%s stops at the first step that reads on the pill", (_, colour, steps) => {
    const lightened = readableOnPill(colour);
    expect(lightened.steps).toBe(steps);
    expect(contrastRatio(lightened.color, PILL_BACKGROUND)).toBeGreaterThanOrEqual(4.5);
  });

  it("never lightens past ten steps, even when the contrast is out of reach", () => {
    expect(readableOnPill("#000000", PILL_BACKGROUND, 30).steps).toBe(10);
  });

  it("keeps the style sheet's colours for ocean and mixes the glow for the others", () => {
    expect(islaColors("ocean")).toBeNull();
    expect(islaColors(null)).toBeNull();
    const forest = islaColors("forest");
    expect(forest).toMatchObject({ first: "#B8F7C9", second: "#35c98a" });
    expect(forest?.glowOpacity).toBeGreaterThan(0.25);
    expect(forest?.glowOpacity).toBeLessThanOrEqual(0.55);
  });
});
