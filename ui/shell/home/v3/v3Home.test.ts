import { describe, expect, it } from "vitest";
import type { LinkCard, VoiceConversationEntry } from "../../../voice";
import {
  answerFileKind,
  answerFiles,
  answerFileSize,
  homeDateLine,
  homeMode,
  idleHeading,
  linkSummary,
  orbPlacement,
  remLogLines,
  remProgress,
  remStepText,
  type HomeMode,
  type OrbInput,
} from "./v3Home";

describe("homeDateLine", () => {
  it.each([
    [new Date(2026, 11, 16), "Miércoles 16 de diciembre"],
    [new Date(2026, 0, 4), "Domingo 4 de enero"],
    [new Date(2027, 8, 11), "Sábado 11 de septiembre"],
    [new Date(2024, 1, 29, 23, 59), "Jueves 29 de febrero"],
  ])("%s reads %s", (date, line) => {
    expect(homeDateLine(date)).toBe(line);
  });
});

describe("idleHeading", () => {
  it.each([
    ["Ana", false, "Aquí estoy, Ana."],
    ["Ana", true, "¿En qué te ayudo primero, Ana?"],
    ["", false, "Aquí estoy."],
    ["", true, "¿En qué te ayudo primero?"],
  ])("%j, after the first run %s: %s", (name, awakened, heading) => {
    expect(idleHeading(name, awakened)).toBe(heading);
  });
});

describe("homeMode", () => {
  it.each([
    ["idle", "", "idle"],
    ["idle", "Listo.", "answering"],
    ["listening", "Listo.", "listening"],
    ["processing", "", "thinking"],
    ["processing", "Ya casi", "answering"],
    ["speaking", "Hola", "answering"],
  ] as const)("%s with answer %j is %s", (state, response, mode) => {
    expect(homeMode(state, response)).toBe(mode);
  });
});

describe("orbPlacement", () => {
  const base: OrbInput = {
    mode: "idle",
    windowHeight: 720,
    speaking: false,
    nceRunning: false,
    nceShown: false,
    silent: false,
    dragging: false,
  };

  // Heights 720, 920 and 500 leave 676 (the drawn height), 876 (+90) and 456 (-99) px.
  it.each([
    [720, "idle", false, 190, 250, ""],
    [720, "listening", false, 210, 240, "speak"],
    [720, "thinking", false, 140, 214, "busy"],
    [720, "answering", true, 110, 150, "speak"],
    [720, "answering", false, 110, 150, ""],
    [920, "idle", false, 190, 340, ""],
    [920, "listening", false, 210, 330, "speak"],
    [920, "thinking", false, 140, 304, "busy"],
    [920, "answering", true, 110, 240, "speak"],
    [500, "idle", false, 190, 151, ""],
    [500, "listening", false, 210, 141, "speak"],
    [500, "answering", true, 110, 51, "speak"],
  ] as [number, HomeMode, boolean, number, number, string][])(
    "at %i px, %s (speaking %s): %i px at %i, mood %j",
    (windowHeight, mode, speaking, size, top, mood) => {
      const placed = orbPlacement({ ...base, windowHeight, mode, speaking });
      expect(placed).toEqual({ size, top, statusTop: top + size + 26, mood, opacity: 1 });
    },
  );

  it.each([
    ["silent mode takes the speaking away", { mode: "listening", silent: true }, "", 1],
    ["silent answering rests", { mode: "answering", speaking: true, silent: true }, "", 1],
    ["the nightly run is busy", { mode: "idle", nceRunning: true }, "busy", 1],
    ["the shown nightly run fades", { nceRunning: true, nceShown: true }, "busy", 0.35],
    ["a drag blooms over all", { mode: "thinking", nceRunning: true, dragging: true }, "bloom", 1],
    ["a drag blooms in silence", { mode: "listening", silent: true, dragging: true }, "bloom", 1],
  ] as [string, Partial<OrbInput>, string, number][])("%s", (_, patch, mood, opacity) => {
    const placed = orbPlacement({ ...base, ...patch });
    expect(placed.mood).toBe(mood);
    expect(placed.opacity).toBe(opacity);
  });
});

const link = (url: string, kind: LinkCard["kind"], domain = ""): LinkCard => ({
  url,
  title: "",
  snippet: "",
  kind,
  domain,
});

describe("linkSummary", () => {
  it("says Abrí for seven opened links, with five buttons and +2", () => {
    const links = Array.from({ length: 7 }, (_, i) =>
      link(`https://sitio${i}.mx/nota`, "opened", `sitio${i}.mx`),
    );
    const summary = linkSummary(links);
    expect(summary?.verb).toBe("Abrí");
    expect(summary?.buttons.map((b) => b.label)).toEqual([
      "sitio0.mx",
      "sitio1.mx",
      "sitio2.mx",
      "sitio3.mx",
      "sitio4.mx",
    ]);
    expect(summary?.more).toBe(2);
  });

  it("says Consulté when any link was only cited, and labels a link without domain by its address", () => {
    const summary = linkSummary([
      link("https://a.mx/", "opened", "a.mx"),
      link("https://b.mx/x", "source"),
    ]);
    expect(summary).toEqual({
      verb: "Consulté",
      buttons: [
        { label: "a.mx", href: "https://a.mx/" },
        { label: "https://b.mx/x", href: "https://b.mx/x" },
      ],
      more: 0,
    });
  });

  it.each([
    ["no es una dirección"],
    ["javascript:alert(1)"],
    ["file:///etc/passwd"],
    ["data:text/html,<b>x</b>"],
  ])("shows %s as its address and opens nothing", (url) => {
    expect(linkSummary([link(url, "source")])?.buttons).toEqual([{ label: url, href: null }]);
  });

  it("has nothing to show without links", () => {
    expect(linkSummary([])).toBeNull();
  });
});

describe("answer files", () => {
  const file = (name: string, extra: Record<string, unknown> = {}) => ({
    name,
    size: 2048,
    rel_path: `docs/${name}`,
    ...extra,
  });
  const turn = (role: "user" | "assistant", files?: Record<string, unknown>[]) =>
    ({ id: role, role, content: "x", files }) as VoiceConversationEntry;

  it("takes the first two files of the last answer", () => {
    const names = answerFiles([
      turn("user"),
      turn("assistant", [file("a.pdf"), file("b.txt"), file("c.png")]),
    ]).map((f) => f.name);
    expect(names).toEqual(["a.pdf", "b.txt"]);
  });

  it("shows no files when the last turn is the user's or files are not a list", () => {
    expect(answerFiles([turn("assistant", [file("a.pdf")]), turn("user")])).toEqual([]);
    const odd = { ...turn("assistant"), files: "a.pdf" } as unknown as VoiceConversationEntry;
    expect(answerFiles([odd])).toEqual([]);
  });

  it("names a record by its path when it has no name, and skips one that names nothing", () => {
    const files = answerFiles([
      turn("assistant", [{ rel_path: "a b/c & d.md" }, { size: 3 }, file("e.txt")]),
    ]);
    expect(files).toEqual([
      { name: "c & d.md", size: null, downloadUrl: null, relPath: "a b/c & d.md" },
      { name: "e.txt", size: 2048, downloadUrl: null, relPath: "docs/e.txt" },
    ]);
  });

  it.each([
    [null, "1 KB"],
    [0, "1 KB"],
    [1023, "1 KB"],
    [1024, "1 KB"],
    [1535, "1 KB"],
    [1536, "2 KB"],
    [1048575, "1024 KB"],
    [1048576, "1.0 MB"],
    [5_400_000, "5.1 MB"],
    [-5, "1 KB"],
    [Number.NaN, "1 KB"],
  ])("%s bytes show as %s", (bytes, shown) => {
    expect(answerFileSize(bytes)).toBe(shown);
  });

  it.each([
    ["informe.pdf", "PDF"],
    ["foto.Jpeg", "JPEG"],
    ["notas", "Archivo"],
    [".env", "Archivo"],
    ["punto.", "Archivo"],
  ])("%s is of kind %s", (name, kind) => {
    expect(answerFileKind(name)).toBe(kind);
  });
});

describe("the REM dialog's lines", () => {
  it.each([
    [2, 5, 0.4],
    [5, 5, 1],
    [3, 0, 0],
    [3, undefined, 0],
    [undefined, 5, 0],
    [Number.NaN, 5, 0],
    [7, 5, 1],
  ])("step %s of %s fills %s of the bar", (current, total, share) => {
    expect(remProgress(current, total)).toBe(share);
  });

  it.each([
    ["Consolidando memorias", " Ahora: consolidando memorias."],
    ["  ", ""],
    ["", ""],
  ])("step %j adds %j", (label, added) => {
    expect(remStepText(label)).toBe(added);
  });

  it("shows the last four lines with their 24-hour time, reading seconds and milliseconds alike", () => {
    const at = (h: number, m: number, s: number) => new Date(2026, 11, 16, h, m, s).getTime();
    const lines = remLogLines([
      { ts: at(1, 0, 0), text: "uno" },
      { ts: at(23, 5, 9), text: "dos" },
      { ts: at(13, 0, 1) / 1000, text: "tres" },
      { ts: "no es hora", text: "cuatro" },
      { ts: new Date(at(0, 7, 30)).toISOString(), text: "cinco" },
    ]);
    expect(lines).toEqual(["23:05:09  dos", "13:00:01  tres", "cuatro", "00:07:30  cinco"]);
  });

  it.each([[null], ["líneas"], [{ 0: "x" }]])("shows no lines for %j", (logs) => {
    expect(remLogLines(logs)).toEqual([]);
  });
});
