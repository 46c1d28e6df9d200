import { describe, expect, it } from "vitest";
import { fileView, type StageView } from "./view";
import {
  duckFor,
  imageWindowSize,
  loadFailureText,
  loadPlan,
  pageAfter,
  pickItem,
  readMediaInfo,
  readPdfInfo,
  readPeaks,
  readStoredPosition,
  seekText,
  videoWindowSize,
  withStoredSize,
  type DuckState,
  type VoiceState,
} from "./viewer";

const API = "http://127.0.0.1:9/api";
const view = (name: string, kind: "image" | "pdf" | "text" | "office" | "video" | "audio") =>
  fileView({ name, ext: name.slice(name.lastIndexOf(".")) }, kind, `docs/${name}`, "tk", API);

describe("what a view loads first", () => {
  it.each([
    ["foto.jpg", "image", "fetch", "cloud/file/preview?rel_path=docs%2Ffoto.jpg&t=tk&max_bytes=16"],
    [
      "notas.md",
      "text",
      "fetch",
      "cloud/file/preview?rel_path=docs%2Fnotas.md&t=tk&max_bytes=200000",
    ],
    ["tabla.xlsx", "office", "fetch", "cloud/file/office-preview?rel_path=docs%2Ftabla.xlsx&t=tk"],
    [
      "carta.docx",
      "office",
      "fetch",
      "cloud/file/office-html?rel_path=docs%2Fcarta.docx&t=tk&dark=true",
    ],
    ["clip.mp4", "video", "fetch", "cloud/file/media-info?rel_path=docs%2Fclip.mp4&t=tk"],
  ] as const)("%s (%s) fetches %s %s", (name, kind, type, path) => {
    const plan = loadPlan(view(name, kind));
    expect(plan.type).toBe(type);
    expect(plan.type === "fetch" && plan.url).toBe(`${API}/${path}`);
  });

  it("refuses an office file the box renders neither way, naming its extension", () => {
    expect(loadPlan(view("informe.odt", "office"))).toEqual({
      type: "fail",
      message: "No puedo mostrar .odt aquí. Ábrelo en Velmora.",
    });
  });

  it.each([
    [401, "El permiso para verlo venció. Pídelo de nuevo."],
    [403, "El permiso para verlo venció. Pídelo de nuevo."],
    [404, "Ese archivo ya no está en tu nube."],
    [500, "No se pudo cargar el archivo."],
    [422, "No se pudo cargar el archivo."],
  ])("a %i reads %s", (status, text) => {
    expect(loadFailureText(status)).toBe(text);
  });
});

describe("the box's answers that are not what they should be", () => {
  it.each([
    [{ playable: true }, { playable: true, reason: "" }],
    [
      { playable: "yes", reason: "códec" },
      { playable: false, reason: "códec" },
    ],
    ["<html>", { playable: false, reason: "" }],
    [null, { playable: false, reason: "" }],
  ])("media info %j", (data, info) => expect(readMediaInfo(data)).toEqual(info));

  it.each([
    [{ renderable: true, pages: 12 }, 12],
    [{ renderable: false, pages: 12 }, null],
    [{ renderable: true, pages: 0 }, null],
    [{ renderable: true, pages: "3" }, null],
    ["no json", null],
  ])("pdf info %j gives %j pages", (data, pages) => expect(readPdfInfo(data)).toBe(pages));

  it("keeps every bar at 0.25 unless peaks is a list, and clamps each bar", () => {
    expect(readPeaks({ peaks: "alto" })).toEqual(Array(64).fill(0.25));
    expect(readPeaks(null)).toHaveLength(64);
    const bars = readPeaks({ peaks: [2, -1, "x", 0.5] });
    expect(bars.slice(0, 16).every((b) => b === 1)).toBe(true);
    expect(bars[16]).toBe(0);
    expect(bars[32]).toBe(0.25);
    expect(bars[63]).toBe(0.5);
  });
});

describe("window sizes", () => {
  const screen = { width: 1600, height: 900 };
  it.each([
    // Small images keep their size, with the header and margins around them.
    [
      [400, 300],
      [440, 378],
    ],
    // Tiny ones keep the window's least size.
    [
      [50, 50],
      [320, 240],
    ],
    // Large ones fit 60 % of the screen, less the header.
    [
      [4000, 3000],
      [701, 574],
    ],
  ])("an image of %j asks for %j", (natural, size) => {
    expect(imageWindowSize(natural as [number, number], screen)).toEqual(size);
  });

  it.each([
    [null, false, [600, 393]],
    [[4, 3], false, [600, 498]],
    [[9, 16], false, [319, 574]],
    [null, true, [1240, 753]],
  ] as const)("a video of aspect %j (big %s) asks for %j", (aspect, big, size) => {
    expect(videoWindowSize(aspect as [number, number] | null, big, screen)).toEqual(size);
  });
});

describe("the user's place and sizes", () => {
  it.each([
    ['{"x":340,"y":-60}', { x: 340, y: -60 }],
    ['{"x":3.5,"y":1}', null],
    ['{"x":"1","y":1}', null],
    ["not json", null],
    ["[1,2]", null],
    [null, null],
  ])("stored position %j reads %j", (raw, pos) => expect(readStoredPosition(raw)).toEqual(pos));

  it("stores a pdf's size in logical px beside the other kinds, and never an image's or a video's", () => {
    expect(withStoredSize('{"text":[640,540]}', "pdf", { width: 625, height: 875 }, 1.25)).toBe(
      '{"text":[640,540],"pdf":[500,700]}',
    );
    expect(withStoredSize("{broken", "pdf", { width: 500, height: 700 }, 1)).toBe(
      '{"pdf":[500,700]}',
    );
    expect(withStoredSize(null, "image", { width: 500, height: 700 }, 1)).toBeNull();
    expect(withStoredSize(null, "video", { width: 500, height: 700 }, 1)).toBeNull();
  });
});

describe("picks and pages", () => {
  const items = [view("a.jpg", "image"), view("b.pdf", "pdf"), view("c.mp4", "video")];
  it.each([
    [1, "a.jpg"],
    [3, "c.mp4"],
    [-1, "c.mp4"],
  ])("pick %i opens %s", (index, name) => {
    const picked = pickItem(items, index);
    expect("item" in picked && (picked.item as StageView).file.name).toBe(name);
  });
  it.each([4, 0, 30])("pick %i beyond the items says so", (index) => {
    expect(pickItem(items, index)).toEqual({ missing: `No hay opción ${index}` });
  });

  it.each([
    [0, { delta: 1 }, 1],
    [0, { delta: -1 }, 0],
    [9, { delta: 1 }, 9],
    [3, { page: -1 }, 9],
    [3, { page: 1 }, 0],
    [3, { page: 40 }, 9],
  ])("from page %i, %j goes to %i of 10", (current, command, page) => {
    expect(pageAfter(current, 10, command)).toBe(page);
  });
});

describe("media", () => {
  it.each([
    [35, 95, "+35 s · 1:35"],
    [-60, 5, "−1 min · 0:05"],
    [-10, 0, "−10 s · 0:00"],
    [90, 700, "+1.5 min · 11:40"],
  ])("a seek of %i s to %i s reads %s", (step, time, text) => {
    expect(seekText(step, time)).toBe(text);
  });

  const none: DuckState = { pausedByVoice: false, lowered: false };
  it.each<[VoiceState, boolean, DuckState, Partial<ReturnType<typeof duckFor>>]>([
    ["listening", true, none, { pause: true, pausedByVoice: true, volume: null }],
    ["thinking", false, none, { pause: false, pausedByVoice: false }],
    [
      "dictating",
      true,
      { pausedByVoice: false, lowered: true },
      { pause: true, volume: "restore" },
    ],
    ["speaking", true, none, { volume: "lower", lowered: true, pause: false }],
    ["speaking", true, { pausedByVoice: false, lowered: true }, { volume: null, lowered: true }],
    ["speaking", false, none, { volume: null, lowered: false }],
    [
      "idle",
      false,
      { pausedByVoice: true, lowered: false },
      { resume: true, pausedByVoice: false },
    ],
    ["idle", true, { pausedByVoice: false, lowered: true }, { resume: false, volume: "restore" }],
    ["idle", true, none, { resume: false, volume: null }],
  ])("voice %s while playing %s from %j", (voice, playing, state, expected) => {
    expect(duckFor(voice, playing, state)).toMatchObject(expected);
  });
});
