import { describe, expect, it } from "vitest";
import {
  buildStageUrls,
  candidatesPayload,
  fileView,
  focusViewFor,
  gridCols,
  gridSize,
  showingFor,
  stageEligible,
  stageMetricFor,
  stageSizeFor,
  type PendingView,
} from "./view";

const A = "http://box.test/api/v1";
const photo = (n: number) => ({
  rel_path: `fotos/playa-${n}.jpg`,
  name: `playa-${n}.jpg`,
  ext: ".jpg",
  view: { kind: "image" },
});

describe("which cloud files the stage shows", () => {
  it.each([
    ["a photo", photo(1), true],
    ["a video", { rel_path: "v.mp4", view: { kind: "video" } }, true],
    ["a zip", { rel_path: "a.zip", view: { kind: "zip" } }, false],
    ["a file offered only as a download", { ...photo(1), download_url: "/x/y" }, false],
    ["a file without a view", { rel_path: "a.txt" }, false],
    ["a file without a path", { view: { kind: "text" } }, false],
    ["not a record", "fotos/playa.jpg", false],
  ])("%s: %j", (_, file, eligible) => {
    expect(stageEligible(file)).toBe(eligible);
  });
});

describe("the viewer's URLs", () => {
  const q = "rel_path=mis%20cosas%2Fa%26b%23c.pdf&t=ab%2Bc%2Fd";

  it("encodes the path and the token into every URL, spaces, & # and + included", () => {
    expect(buildStageUrls(A, "mis cosas/a&b#c.pdf", "ab+c/d", "PDF", "pdf")).toEqual({
      src: `${A}/cloud/file/preview?${q}`,
      pdfInfoSrc: `${A}/cloud/file/pdf-info?${q}`,
      pdfPageTpl: `${A}/cloud/file/pdf-page?${q}&page={page}&dpi=144`,
    });
  });

  it.each([
    ["docx", ".DOCX", { htmlSrc: `${A}/cloud/file/office-html?rel_path=d&t=k&dark=true` }],
    ["pptx", "pptx", { htmlSrc: `${A}/cloud/file/office-html?rel_path=d&t=k&dark=true` }],
    ["xlsx", ".xlsx", { sheetSrc: `${A}/cloud/file/office-preview?rel_path=d&t=k` }],
    ["xls", "XLS", { sheetSrc: `${A}/cloud/file/office-preview?rel_path=d&t=k` }],
    ["odt", ".odt", {}],
  ])("an office %s (ext %j) gets its rendering", (_, ext, extra) => {
    expect(buildStageUrls(A, "d", "k", ext, "office")).toEqual({
      src: `${A}/cloud/file/preview?rel_path=d&t=k`,
      ...extra,
    });
  });

  it("gives media only their stream, info and poster or 64-bar waveform", () => {
    expect(buildStageUrls(`${A}/`, "m.mp3", "k", ".mp3", "audio")).toEqual({
      src: `${A}/media/stream?rel_path=m.mp3&t=k`,
      mediaSrc: `${A}/media/stream?rel_path=m.mp3&t=k`,
      infoSrc: `${A}/cloud/file/media-info?rel_path=m.mp3&t=k`,
      waveSrc: `${A}/cloud/file/audio-waveform?rel_path=m.mp3&t=k&bars=64`,
    });
    expect(buildStageUrls(A, "v.docx", "k", "docx", "video")).toEqual({
      src: `${A}/media/stream?rel_path=v.docx&t=k`,
      mediaSrc: `${A}/media/stream?rel_path=v.docx&t=k`,
      infoSrc: `${A}/cloud/file/media-info?rel_path=v.docx&t=k`,
      posterSrc: `${A}/cloud/file/video-poster?rel_path=v.docx&t=k`,
    });
  });
});

describe("the stage window's size", () => {
  it.each([
    [1, 2, [780, 385]],
    [2, 2, [780, 385]],
    [4, 2, [780, 654]],
    [5, 3, [780, 503]],
    [6, 3, [780, 503]],
    [9, 3, [780, 696]],
    [10, 4, [780, 583]],
    [30, 4, [780, 900]],
  ])("a grid of %i has %i columns and %j", (n, cols, size) => {
    expect(gridCols(n)).toBe(cols);
    expect(gridSize(n)).toEqual(size);
  });

  it.each([
    ["a stored pdf size", "pdf", { pdf: [500, 700] }, [500, 700]],
    ["a stored pdf too narrow", "pdf", { pdf: [300, 700] }, [700, 900]],
    ["a stored pdf too low", "pdf", { pdf: [500, 200] }, [700, 900]],
    ["an image's stored size", "image", { image: [500, 700] }, [720, 520]],
    ["a video's stored size", "video", { video: [900, 700] }, [560, 360]],
    ["another kind's stored size", "text", { pdf: [500, 700] }, [640, 540]],
    ["a stored pair of texts", "audio", { audio: ["500", "300"] }, [460, 230]],
    ["nothing stored", "series", null, [960, 700]],
    ["an unknown kind", "zip", null, [640, 540]],
    ["a grid, whatever is stored", "grid", { grid: [500, 500] }, [780, 503]],
  ] as const)("%s", (_, kind, stored, size) => {
    expect(stageSizeFor(kind as never, stored, 6)).toEqual(size);
  });
});

describe("a set of files", () => {
  const tokens = (files: { rel_path: string }[]) =>
    Object.fromEntries(files.map((f, i) => [f.rel_path, `tok-${i}`]));

  it("keeps the eligible files that got a token and names the set by its kind", () => {
    const files = [photo(1), { rel_path: "a.zip", view: { kind: "zip" } }, photo(2), photo(3)];
    const known = tokens([photo(1), photo(3)]);
    const set = candidatesPayload(files, known, "series", A);
    expect(set?.file).toEqual({
      rel_path: "series:fotos/playa-1.jpg",
      name: "2 fotos",
      ext: "",
      size: 0,
      mime: "",
      subfolder: "",
    });
    expect(set?.items?.map((item) => item.file.rel_path)).toEqual([
      "fotos/playa-1.jpg",
      "fotos/playa-3.jpg",
    ]);
    expect(set).toMatchObject({ kind: "series", token: "", src: "", apiBase: A });
  });

  it("shows at most 30 of 40 and calls a grid's items options", () => {
    const files = Array.from({ length: 40 }, (_, i) => photo(i + 1));
    const set = candidatesPayload(files, tokens(files), "grid", A);
    expect(set?.items).toHaveLength(30);
    expect(set?.file.name).toBe("30 opciones");
  });

  it.each([
    ["one token", { "fotos/playa-1.jpg": "t" }],
    ["no tokens", {}],
    ["empty tokens", { "fotos/playa-1.jpg": "", "fotos/playa-2.jpg": "" }],
  ])("is none with %s", (_, known) => {
    expect(candidatesPayload([photo(1), photo(2)], known, "grid", A)).toBeNull();
  });
});

describe("what the island shows for a view", () => {
  const view = (file: Record<string, unknown>, kind: "image" | "video" | "pdf" | "audio") =>
    fileView(file, kind, String(file.rel_path), "k", A);

  it.each([
    [
      "an image",
      view(photo(1), "image"),
      `${A}/cloud/file/preview?rel_path=fotos%2Fplaya-1.jpg&t=k`,
    ],
    [
      "a video",
      view({ rel_path: "v.mp4", view: { kind: "video" } }, "video"),
      `${A}/cloud/file/video-poster?rel_path=v.mp4&t=k`,
    ],
    [
      "a pdf",
      view({ rel_path: "c.pdf", name: "c.pdf" }, "pdf"),
      `${A}/cloud/file/pdf-page?rel_path=c.pdf&t=k&page=0&dpi=72`,
    ],
    ["an audio", view({ rel_path: "m.mp3" }, "audio"), null],
  ])("%s", (_, shown, thumb) => {
    expect(showingFor(shown).thumb).toBe(thumb);
  });

  it("names a set and takes its first item's thumbnail", () => {
    const set = candidatesPayload(
      [photo(1), photo(2)],
      { "fotos/playa-1.jpg": "a", "fotos/playa-2.jpg": "b" },
      "series",
      A,
    );
    if (!set) throw new Error("no set");
    expect(showingFor(set)).toEqual({
      name: "2 fotos",
      kind: "series",
      thumb: `${A}/cloud/file/preview?rel_path=fotos%2Fplaya-1.jpg&t=a`,
    });
  });
});

describe("the timing samples", () => {
  it("gives one sample per pending view, rounded, never negative, its reason cut", () => {
    const pending = new Map<string, PendingView>([["a.pdf", { kind: "pdf", start: 100 }]]);
    expect(stageMetricFor(pending, "a.pdf", "failed", "x".repeat(250), 350.6)).toEqual({
      kind: "pdf",
      outcome: "failed",
      ms: 251,
      reason: "x".repeat(200),
    });
    expect(stageMetricFor(pending, "a.pdf", "shown", "", 400)).toBeNull();
    pending.set("b.mp4", { kind: "video", start: 500 });
    expect(stageMetricFor(pending, "b.mp4", "shown", undefined, 400)?.ms).toBe(0);
  });
});

describe("where the user is in the shown file", () => {
  it.each([
    [{ page: 3, pages: 9 }, "pdf", { page: 3 }],
    [{ time: 12.345, playing: true }, "video", { time: 12.3 }],
    [{ time: 12.35 }, "video", { time: 12.4 }],
    [{ time: 4 }, "audio", null],
    [{ page: 2 }, "series", null],
    [{ playing: true }, "video", null],
    [null, "pdf", null],
  ] as const)("%j on a %s is %j", (state, kind, view) => {
    expect(focusViewFor(state, kind)).toEqual(view);
  });
});
